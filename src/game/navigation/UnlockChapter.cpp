#include "game/navigation/UnlockChapter.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PowerupBuyable.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(UnlockChapter);

void UnlockChapter::SetStarsNeeded(int v) {
  _stars = v;
  PlayerData* pd = PlayerData::Instance();
  const int missing = v - (pd ? pd->TotalStars() : 0);
  if (starsText) starsText->text = std::to_string(missing) + " more needed";
}

void UnlockChapter::SetDiamondCost(int v) {
  _diamonds = v;
  if (buyPowerup && buyPowerup->powerup) buyPowerup->powerup->price = v;
}

void UnlockChapter::SetBuyPrefsKey(const std::string& key) {
  if (buyPowerup && buyPowerup->powerup) buyPowerup->powerup->prefsKey = key;
}

void UnlockChapter::OnEnable() {
  // Each opening offers the purchase afresh.
  if (buyPowerup) buyPowerup->purchased = false;
}

}  // namespace velmora
