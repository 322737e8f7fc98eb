/*
 * Refreshes a shop row and switches it off when lives are unlimited (negative) or already at the
 * maximum; otherwise, also without a profile, PowerupBuyable decides.
 */
#include "game/profile/LifeRecharge.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(LifeRecharge);

void LifeRecharge::SetStates() {
  if (!powerup) return;
  Log::Info("SetStates liferecharge: " + powerup->description);
  PlayerData* pd = PlayerData::Instance();
  if (pd && (pd->lifes() < 0 || pd->lifes() >= pd->maxLifes())) {
    UpdateUI();
    SetEnabledState(false);
    return;
  }
  PowerupBuyable::SetStates();
}

}  // namespace velmora
