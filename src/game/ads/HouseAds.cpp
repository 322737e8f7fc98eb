#include "game/ads/HouseAds.h"

#include <algorithm>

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
    if (start <= 0 || Prefs::GetInt("Chapter" + std::to_string(start) + "-locked", 1) == 0) continue;
    const int missing = std::max(0, c.starsRequired - stars);
    cards.push_back({c.name + " is waiting",
                     missing > 0 ? "Collect " + std::to_string(missing) + " more stars to open it, or open it with diamonds."
                                 : "You have the stars: open it on the map.",
                     "lock"});
  }
  int shown = 0;
  for (const auto& a : Achievements::Catalogue()) {
    if (a.achieved || shown >= achievementCards) continue;
    cards.push_back({"Achievement: " + a.title, a.description, "star"});
    ++shown;
  }
  cards.push_back({"A gift every day", "Come back tomorrow: the daily gift grows day by day, up to diamonds.", "diamond"});
  return cards;
}

}  // namespace velmora
