#pragma once
// The 28 achievements: play events mark them the first time their condition holds, each flag
// is stored at once under its own preferences key and announced with a notification over
// "CanvasOverlay". Running counters are stored as JSON under "achievements" on destruction.
// The level controller attaches this component at its start.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"

namespace velmora {

class GameObject;

class Achievements : public Component {
 public:
  class Achievement {
   public:
    Achievement(std::string title, std::string description);
    std::string title;
    std::string description;
    bool achieved = false;
    // The title with spaces as "_" and without "'".
    std::string prefsKey() const;
    void Save() const;
  };

  static constexpr const char* prefsKey = "achievements";
  static constexpr const char* notificationTemplatePath = "AchievementNotification";
  static inline Event<const std::string&> AchievementAcquired;

  std::vector<Achievement> achievements;
  std::string notificationTemplate;  // set at start from notificationTemplatePath
  int totalCollected = 0;
  int totalPlays = 0;
  int totalStars = 0;

  // Every achievement with its stored flag, without touching any counter.
  static std::vector<Achievement> Catalogue();
  // Builds the list and tests the conditions that are only checked at start.
  void Load();
  // The achievement of that title, or null.
  const Achievement* Find(const std::string& title) const;

  void Start() override;
  void OnDestroy() override;

 private:
  void Collected(const std::string& type, int amount);
  void LevelFailed(int index);
  void LevelFinished(int index, int coins, int stars);
  void LevelPlayed();
  void TimerStopped();
  void FireworksLaunched(GameObject* tile);
  void DiamondCatch();
  void PowerupPurchased();
  void Unfreeze();
  void Unchain();
  void BombChainReaction();
  void BombExplosion();
  void DontContinue();
  void ContinuePlay();
  void Activate(const std::string& title);
  void ShowNotification(const std::string& title);
  void Subscribe(bool on);
  bool subscribed_ = false;
};

}  // namespace velmora
