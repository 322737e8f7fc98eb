#pragma once
// Shown at a level's first time-out: buy 30 more seconds with coins or a rewarded
// advertisement, or give up.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "game/dialogs/RewardedAdOffer.h"

namespace velmora {

class GameObject;

class ContinueDialog : public Component {
 public:
  static inline Event<> ContinuePlay;
  static inline Event<> DontContinuePlay;
  static constexpr int CoinsCost = 2500;

  Ref<GameObject> coinsButton;
  Ref<GameObject> adButton;

  bool WatchAd();
  // Answers false (logged) when the profile has too few coins.
  bool PayCoins();
  void Reward();
  void RewardFailed();
  void Quit();
  void Close();

  // Non-interactable and half transparent.
  static void DisableButton(GameObject* button);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  RewardedAdOffer ad_;
  bool answered_ = false;
  double openedAt_ = 0;
};

}  // namespace velmora
