/*
 * Fills the unlock dialog in two steps: a caller hands over the chapter's numbers and key, then
 * ShowOffer words the purchase line. Price and key land on the shop row's own item, while the
 * texts are rebuilt from the stored values and the current profile, which counts as zero when
 * absent.
 */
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
  ShowOffer();
}

// At a cost of 30, holding 12 gives "Or open it for 30 diamonds: you have 12"; holding exactly 30
// already gives the other text.
void UnlockChapter::ShowOffer() {
  if (!offerText) return;
  PlayerData* pd = PlayerData::Instance();
  const int have = pd ? pd->diamonds() : 0;
  if (have >= _diamonds)
    offerText->text = "Win more stars, or open it now:";
  else
    offerText->text = "Or open it for " + std::to_string(_diamonds) + " diamonds: you have " +
                      std::to_string(have);
}

void UnlockChapter::SetBuyPrefsKey(const std::string& key) {
  if (buyPowerup && buyPowerup->powerup) buyPowerup->powerup->prefsKey = key;
}

void UnlockChapter::OnEnable() {
  // Each opening offers the purchase afresh.
  if (buyPowerup) buyPowerup->purchased = false;
  ShowOffer();
}

}  // namespace velmora
