#pragma once
// On the level map, when a level is chosen with no lives left: a life for a rewarded
// advertisement, or the shop.
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class NoLifeDialog : public Component {
 public:
  static constexpr const char* oneLifeKey = "shop_one_life_recharge";
  Ref<GameObject> shopDialog;

  void WatchAd();
  void OpenShop();
};

}  // namespace velmora
