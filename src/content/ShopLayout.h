#pragma once
// Which items the map's shop and powerup dialogs offer, in order, and the row kind of each.
#include <utility>
#include <vector>

namespace velmora::ShopLayout {

enum RowKind { kPlain = 0, kExtraTime = 1, kLifeRecharge = 2, kSkipLevel = 3 };
using Items = std::vector<std::pair<const char*, int>>;

// The item the chapter unlock dialog re-points at the clicked chapter (diamond currency).
inline constexpr const char* chapterUnlockItem = "Shop/ChapterUnlock";

inline Items ShopItems() {
  return {{"Powerups/Coins500", kPlain},       {"Powerups/Coins10k", kPlain},    {"Powerups/Coins100k", kPlain},
          {"Powerups/AllLifeRecharge", kLifeRecharge}, {"Powerups/FourLifes", kPlain},
          {"Powerups/Diamonds10", kPlain},     {"Powerups/Diamonds25", kPlain},  {"Powerups/Diamonds50", kPlain},
          {"Powerups/Diamonds100", kPlain},    {"Powerups/InfiniteHearts", kPlain}};
}

// Before a level: the four powerups of play, one more second, and skipping the level.
inline Items PowerupItems() {
  return {{"Powerups/Luck", kPlain},  {"Powerups/Sweep", kPlain},         {"Powerups/Freeze", kPlain},
          {"Powerups/Bombs", kPlain}, {"Powerups/Timer1second", kExtraTime}, {"Powerups/SkipLevel", kSkipLevel}};
}

}  // namespace velmora::ShopLayout
