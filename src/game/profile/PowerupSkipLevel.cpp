/*
 * Narrows the base row's enabled state to a chosen level with no best coins recorded, so a missing
 * profile or a negative preference index, which give no record, leaves the row disabled.
 */
#include "game/profile/PowerupSkipLevel.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(PowerupSkipLevel);

void PowerupSkipLevel::SetEnabledState(bool enable) {
  const int index = Prefs::GetInt("currentlevelindex", 0);
  Log::Info("Selected level index: " + std::to_string(index));
  PlayerData* pd = PlayerData::Instance();
  const PlayerData::LevelData* record = pd ? pd->LevelDataFor(index) : nullptr;
  PowerupBuyable::SetEnabledState(record && enable && record->bestCoins == 0);
}

}  // namespace velmora
