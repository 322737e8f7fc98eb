#pragma once
// The player's coin total: follows the profile's CoinsChanged and shows the profile's count
// from its own start, whichever of the two started first.
#include "engine/Ref.h"
#include "game/profile/Coins.h"

namespace velmora {

class PlayerData;

class PlayerCoins : public Coins {
 public:
  void Start() override;
  void OnDestroy() override;

 private:
  Ref<PlayerData> profile_;
};

}  // namespace velmora
