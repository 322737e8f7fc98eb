#pragma once
// The level controller: reads the chosen level, sets it up, holds the player's selection and
// walks the level from the start pages through play, time-out and continue, the finish and its
// reward dialogs, back to the map.
//
// Index of GameManager.cpp: instance and start · set-up · camera · state machine · selection
// slots · collection · powerups and timer start.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "game/play/Level.h"

namespace velmora {

class Camera;
class Coins;
class GameObject;
class PowerupBar;
class RequirementCounter;
class Spawner;
class Timer;

class GameManager : public Component {
 public:
  using SelectionModel = velmora::SelectionModel;
  enum class State {
    Init = 0,
    StartDialog = 1,
    Playing = 2,
    Paused = 3,
    ContinueDialog = 4,
    FinishDialog = 5,
    FailedDialog = 6,
    DiamondRewardDialog = 7,
    DoubleCoinsDialog = 8,
    Exiting = 9,
  };
  static const char* StateName(State s);

  // Called with the tile's scene object; an empty slot is not called.
  using TileSelection = std::function<void(GameObject*)>;

  static inline Event<> ResumedPlaying;
  static inline Event<> PowerupActivated;
  // A released slide that collects nothing (one stone, or let go away from the selection):
  // where its stones stand, for a short visible and audible answer.
  static inline Event<const std::vector<Vec3>&> SlideRefused;

  static constexpr float collectDelay = 0.2f;
  static constexpr int bombCollectMinimum = 5;
  // A Neighbours press farther than this from the last selected tile starts a new selection.
  static constexpr float reselectDistance = 2.1f;

  float selectionNeighbourDistanceLimit = 1.65f;
  TileSelection TileSelectionSlide;
  TileSelection TileSelectionClick;
  TileSelection TileSelectionRelease;
  bool createRequirementTiles = true;
  const Sprite* bombSprite = nullptr;  // "bomb" when the scene sets none
  // Object templates by path; the level scene's builder sets them.
  std::string requirementTemplate = "RequirementCounter";
  std::string coinTemplate = "Coin";
  std::string diamondTemplate = "FallingDiamond";
  std::string replaceTemplate = "ReplaceEffect";
  std::string dialogTemplate = "Dialogs/StoryDialog";
  Ref<GameObject> canvasOverlay;  // found as "CanvasOverlay" when the scene sets none
  std::string doubleCoinsDialogTemplate = "Dialogs/DoubleCoins";
  std::string continueDialogTemplate = "Dialogs/Continue";
  std::string diamondRewardDialogTemplate = "Dialogs/DiamondReward";
  std::string successDialog = "Dialogs/Stars";
  std::vector<Level::Dialog> failedDialog;
  std::vector<Ref<RequirementCounter>> requirementCounters;
  // Signs a level behaviour hangs over the field beside the counters (the moves left).
  std::vector<Ref<GameObject>> fieldSigns;
  Vec3 requirementStartPos;
  Vec3 requirementSpacing{1.5f, 0, 0};
  float selectionDistanceLimit = 1.5f;
  Ref<Coins> coins;
  Ref<PowerupBar> activePowerups;
  std::vector<Ref<GameObject>> selectedTiles;
  int requirementCount = 0;
  State state = State::Init;
  int currentLevelIndex = -1;
  Ref<GameObject> dialog;
  int coinsGained = 0;
  // Shared with the spawner, which reads the positioned tiles the powerups add.
  std::shared_ptr<Level> level;
  Ref<Camera> cam;
  Ref<Timer> timer;
  bool continued = false;
  int stars = 0;
  // A level from outside the chapters (LevelHandOff::Outside when the controller started).
  bool outside = false;

  static GameManager* Instance();
  State GameState() const { return state; }
  // A level in play with its clock running (the pause menu leaves the state at Playing and
  // only stops the clock): when the field answers the player's own input.
  static bool PlayingNow();
  // A controller lives whose level is from outside the chapters: the profile keeps off it.
  static bool PlayingOutside();

  // Widens the main camera until the world point is on screen.
  static void SetCamera(Vec3 point);
  // Hangs a sign in the counters' row, after the last of them and of the signs hung before,
  // at the counters' height, and fits the camera anew so that it stays in view with them.
  // Answers where it went.
  Vec3 HangSign(GameObject* sign);

  // Selection (the slots call these through TileSelection*).
  bool MatchesSelected(const std::string& type) const;
  void AddToSelected(GameObject* tile);
  void RemoveFromSelected(GameObject* tile);
  void DeselectAll();
  void SelectIfNextToLastSelected(GameObject* tile);
  void AddIfNeighbourOrReselect(GameObject* tile);
  void CollectIfReleasedOnLast(GameObject* tile);
  void SelectIfMatchesAlreadySelected(GameObject* tile);
  void CollectTiles(const std::vector<GameObject*>& tiles);
  Routine CollectTileDelayed(Ref<GameObject> tile, float delaySec, Vec3 target);
  Routine ReplaceWithBomb(Ref<GameObject> tile, float delaySec);

  // Bus handlers; may be called directly.
  void Pause();
  void Resume();
  void Exit();
  // Leaves the level for a new start of it (the pause menu's restart): its scene again, which
  // takes a life as every start does.
  void Restart();
  void TimeOut();
  void RequirementFulfilled(const Sprite* type);
  void ReceivedCoins(int amount);
  static void CoinReachedTarget();
  void ExtraTime();

  void ShowDoubleCoinsDialog();
  void ShowDiamondRewardDialog();

  void SetupLevel(std::shared_ptr<Level> lvl);
  void LoadPowerups();
  Routine StartTimerWithWait(float seconds);
  Routine ZoomOutCamera(Vec3 from, Vec3 to, float duration);
  Routine DiamondFall(float delay);

  // The scene's spawner on this object (null before the scene adds one).
  Spawner* spawner() const;
  // How high the field reaches, for what stands over it: the spawner's answer (a chained
  // field hangs higher than its rows), else the level's rows. Needs the level.
  float FieldHeight() const;

  // The level controller's acceptance check of a level read from "currentlevel": none of the
  // level's problems (Level::Problems) and an index inside the levels the chapters hold, or -1
  // for a level from outside them. False with the reason.
  static bool AcceptLevel(const Level& level, std::string* why = nullptr, bool outside = false);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void LoadLevelSelect();
  void ResumeStep();
  bool ReadCurrentLevel();
  void FitCamera();
  bool FittedCameraPosition(Vec3& position);
  void RefitCameraOnResize();
  Vec3 cameraFit_{};
  Vec2 fittedScreen_{};  // the window size the camera was fitted for
  bool zooming_ = false;  // the opening zoom is under way
  void RefuseSlide();
  bool resuming_ = false;
  bool resumeAgain_ = false;
  std::vector<GameObject*> collectScratch_;
};

}  // namespace velmora
