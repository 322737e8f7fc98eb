/*
 * Supplies the local ad platform with cards built from the player's progress. The first instance
 * to wake registers a callback to Cards, which reads stars, chapter locks and achievements anew at
 * each call; gSource marks that instance until it is destroyed.
 */
#include "game/ads/HouseAds.h"

#include <algorithm>

#include "engine/Language.h"
#include "engine/Prefs.h"
#include "game/play/LevelHandOff.h"
#include "game/profile/Achievements.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(HouseAds);

namespace {
HouseAds* gSource = nullptr;
}

void HouseAds::Awake() {
  // A duplicate ad manager's object must not take the cards over.
  if (gSource) return;
  gSource = this;
  source_ = true;
  ads::LocalAdPlatform::SetCardSource([this] { return Cards(); });
  ads::LocalAdPlatform::SetLook({"panel", "button-green", ""});
}

void HouseAds::OnDestroy() {
  // Only the registered instance may clear the callback, or a duplicate's end would take away the
  // live one's cards. It must do so, since the callback holds a bare this.
  if (!source_) return;
  ads::LocalAdPlatform::SetCardSource(nullptr);
  gSource = nullptr;
  source_ = false;
}

std::vector<ads::HouseCard> HouseAds::Cards() const {
  std::vector<ads::HouseCard> cards;
  const PlayerData* pd = PlayerData::Instance();
  const int stars = pd ? pd->TotalStars() : 0;
  for (const LevelHandOff::Chapter& c : LevelHandOff::Chapters()) {
    const int start = c.startIndex;
    // A chapter with no stored lock state counts as locked; one starting at 0 or below gets no
    // card.
    if (start <= 0 || Prefs::GetInt("Chapter" + std::to_string(start) + "-locked", 1) == 0) continue;
    // With 20 stars required, 14 owned leaves 6 missing; 25 owned gives 0, not -5, and picks the
    // second text.
    const int missing = std::max(0, c.starsRequired - stars);
    // TRANSLATORS: %s is a chapter's name ("Chapter Two").
    cards.push_back({Printf(_("%s is waiting"), _(c.name).c_str()),
                     missing > 0 ? Printf(_n("Collect %s more star to open it, or open it with diamonds.",
                                             "Collect %s more stars to open it, or open it with diamonds.",
                                             static_cast<unsigned long>(missing)),
                                          Language::Number(missing).c_str())
                                 : std::string(_("You have the stars: open it on the map.")),
                     "lock"});
  }
  int shown = 0;
  for (const auto& a : Achievements::Catalogue()) {
    if (a.achieved || shown >= achievementCards) continue;
    // TRANSLATORS: %s is an achievement's name.
    cards.push_back({Printf(_("Achievement: %s"), _(a.title).c_str()), _(a.description), "star"});
    ++shown;
  }
  // Added unconditionally, so the list is never empty.
  cards.push_back({_("A gift every day"), _("Come back tomorrow: the daily gift grows day by day, up to diamonds."), "diamond"});
  return cards;
}

}  // namespace velmora
