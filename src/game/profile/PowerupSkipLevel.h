#pragma once
// The powerup dialog's row that skips the chosen level: offered only while that level has
// not been passed.
#include "game/profile/PowerupBuyable.h"

namespace velmora {

class PowerupSkipLevel : public PowerupBuyable {
 public:
  void SetEnabledState(bool enable) override;
};

}  // namespace velmora
