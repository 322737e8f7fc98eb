#pragma once
// The shop row for a life refill: offered only while lives are missing.
#include "game/profile/PowerupBuyable.h"

namespace velmora {

class LifeRecharge : public PowerupBuyable {
 public:
  void SetStates() override;
};

}  // namespace velmora
