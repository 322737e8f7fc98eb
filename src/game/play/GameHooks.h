#pragma once
// The level controller's calls into the other subsystems (profile, counters, timer, dialogs,
// audio, loading screen, input, physics), gathered in one place so the controller reads as
// its own steps. Every hook tolerates a missing target.
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "game/play/Level.h"

namespace velmora {

class Camera;
class Coins;
class GameObject;
class RequirementCounter;
class Timer;
class Transform;

class GameHooks {
 public:
  // The per-level profile record, or a default one when there is no profile.
  struct LevelRecord {
    bool tutorialShown = false;
    bool diamondCaught = false;
    int bestCoins = 0;
    int winCount = 0;
  };
  static LevelRecord RecordFor(int levelIndex);
  // The profile's bound on level indices: how many levels the chapters hold.
  static int LevelCount();
  static void SeenDialog(int levelIndex);
  static bool UsePowerup(const std::string& key);

  static Ref<Camera> MainCamera();
  static Transform* MainCameraTransform();
  static bool OnScreen(Vec3 worldPoint);

  static Ref<Coins> CoinsOf(GameObject* obj);
  static void SetCoins(Coins* c, int value);
  static void AddCoins(Coins* c, int amount);
  static int GetCoins(Coins* c);

  static Ref<Timer> TimerOf(GameObject* obj);
  static int TimerStars(Timer* t);
  static void TimerFreezeSeconds(Timer* t, int seconds);

  static Ref<RequirementCounter> CounterOf(GameObject* obj);
  static void SetupCounter(RequirementCounter* c, const Sprite* type, int amount);
  static const Sprite* CounterSprite(RequirementCounter* c);
  static int CounterRemaining(RequirementCounter* c);
  static Vec3 CounterPosition(RequirementCounter* c);

  // Shows pages on the story dialog; false when there is no dialog handler to show them.
  static bool ShowPages(GameObject* dialog, const std::vector<Level::Dialog>& pages);
  static void SetStars(GameObject* starsDialog, int stars);
  static void SetDoubleCoinsAmount(GameObject* doubleCoinsDialog, int amount);
  static void StretchToParent(GameObject* uiObject);

  static void PlayTimeOutSound();
  static void PlayRequirementCollected();
  static void PlayBombPowerup();

  // False when there is no loading screen to go through.
  static bool LoadThroughLoadingScreen(const std::string& scene);
  static bool BackKeyDown();

  // Zero velocities; free in its column (position X and Z and all rotations locked).
  static void StopBody(GameObject* tile);
  static void ShowOnImage(GameObject* tile, const Sprite* sprite);
};

}  // namespace velmora
