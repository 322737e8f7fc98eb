/*
 * Fills the unlock dialog for one chapter: the setters keep its figures, pass price and key on to
 * the shop row's item and renew the texts. The offer is worked out again on enabling, because the
 * wallet may have changed since the last opening.
 */
#include "game/navigation/UnlockChapter.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/ui/Text.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PowerupBuyable.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(UnlockChapter);

void UnlockChapter::SetStarsNeeded(int v) {
  _stars = v;
  PlayerData* pd = PlayerData::Instance();
  // v is the chapter's whole demand: 20 with 15 stars won shows 5. Without a profile the player
  // counts as having none.
  const int missing = v - (pd ? pd->TotalStars() : 0);
  if (starsText)
    starsText->Localize([missing] {
      // TRANSLATORS: beside a star: how many more stars open the chapter.
      return Printf(_n("%s more needed", "%s more needed", static_cast<unsigned long>(std::max(0, missing))),
                    Language::Number(missing).c_str());
    });
}

void UnlockChapter::SetDiamondCost(int v) {
  _diamonds = v;
  if (buyPowerup && buyPowerup->powerup) buyPowerup->powerup->price = v;
  ShowOffer();
}

void UnlockChapter::ShowOffer() {
  if (!offerText) return;
  PlayerData* pd = PlayerData::Instance();
  const int have = pd ? pd->diamonds() : 0;
  if (have >= _diamonds) {
    offerText->Localize(std::string(N_("Win more stars, or open it now:")));
  } else {
    // Copied to a local so that the lambda holds the number and not this component.
    const int cost = _diamonds;
    offerText->Localize([cost, have] {
      return Printf(_n("Or open it for %s diamond: you have %s", "Or open it for %s diamonds: you have %s",
                       static_cast<unsigned long>(std::max(0, cost))),
                    Language::Number(cost).c_str(), Language::Number(have).c_str());
    });
  }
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
