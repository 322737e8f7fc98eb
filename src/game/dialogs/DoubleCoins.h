#pragma once
// Offers to double the coins gained in a won level for a watched rewarded advertisement, and
// shows coins flying into a chest either way.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "game/dialogs/RewardedAdOffer.h"

namespace velmora {

class Image;
class Text;
class UIRect;

class DoubleCoins : public Component {
 public:
  float closeDelay = 1;
  Ref<Image> coinChest;
  // Template path of one flying coin (it carries a FlyToUI).
  std::string coinTemplate = "Coin";
  Ref<Text> noAdText;
  Ref<Text> withAdText;
  int defaultAmount = 0;

  int Amount() const { return defaultAmount; }
  void SetAmount(int value);

  // Answers false (logged) when there is no ad manager to ask.
  bool WatchAd();
  void NoAd();
  void Reward();
  void RewardFailed();
  void Close();
  // Answers the number of coins made.
  int CreateCoins(UIRect* from, int n);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  RewardedAdOffer ad_;
  bool answered_ = false;
  double openedAt_ = 0;
};

}  // namespace velmora
