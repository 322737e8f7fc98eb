/*
 * Prices the extra-second shop row by the number already bought: SetStates writes the price, then
 * calls the base class's SetStates, and OwnedText shows the same count.
 */
#include "game/profile/ExtraTime.h"

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(ExtraTime);

void ExtraTime::SetStates() {
  PlayerData* pd = PlayerData::Instance();
  if (pd && powerup && pd->powerups.count(prefsKey)) {
    // Counts the purchases made so far: none gives a price of 1, three give 4.
    const int n = pd->GetPowerupBuyCount(prefsKey);
    Log::Info("Already purchased " + std::to_string(n) + " seconds, powerup: " + powerup->description);
    // Written into the shared asset, so the purchase itself charges the new price.
    powerup->price = n + 1;
  } else {
    Log::Info(std::string("Can't query shop_1_second state, PlayerData instance: ") + (pd ? pd->gameObject()->name : ""));
  }
  PowerupBuyable::SetStates();
}

std::string ExtraTime::OwnedText() const {
  PlayerData* pd = PlayerData::Instance();
  return "+" + Language::Number(pd ? pd->GetPowerupBuyCount(prefsKey) : 0) + " s";
}

}  // namespace velmora
