#pragma once
// The shop row for one more second on every level timer; each purchase costs one diamond or
// coin more than the last (the price follows the number of seconds already bought).
#include "game/profile/PowerupBuyable.h"

namespace velmora {

class ExtraTime : public PowerupBuyable {
 public:
  static constexpr const char* prefsKey = "shop_1_second";
  void SetStates() override;
  // The seconds already added to every timer.
  std::string OwnedText() const override;
};

}  // namespace velmora
