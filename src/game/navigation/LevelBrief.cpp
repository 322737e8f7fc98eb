/*
 * Turns a level's data into the words and the picture name shown before play. Moves and Seconds
 * read the numbers, Clock puts them into a phrase, and Behaviour looks the level up in the table
 * below. MarkOf combines Moves, the level's time and Behaviour into one mark, which MarkSprite
 * maps to a sprite name. Nothing is cached, so text asked for again follows the language of that
 * moment.
 */
#include "game/navigation/LevelBrief.h"

#include <string_view>
#include <utility>

#include "engine/Language.h"
#include "game/behaviours/MoveCount.h"
#include "game/play/Level.h"
#include "game/profile/PlayerData.h"

namespace velmora {

namespace {
// Behaviour classes and special scenes, in the words a player reads. The tutorial's hints are
// the game explaining itself, not a twist to warn of.
constexpr std::pair<std::string_view, const char*> kBehaviours[] = {
    {"TileRotate", N_("Stones turn their backs to you")},
    {"FreezeColumn", N_("Columns freeze over now and then")},
    {"RowShift", N_("Rows of stones shift sideways")},
    {"FreeFall", N_("Stones fall slowly in thin air")},
    {"MeteorShower", N_("Meteors crash into the field")},
    {"RainCloud", N_("Rain washes the field now and then")},
    {"GamePlayChained", N_("Stones hang on chains")},
    {"GamePlayStorm", N_("A storm: the lamps come and go")},
};
}  // namespace

std::string LevelBrief::Title(const Level& level) {
  // TRANSLATORS: the dialog before a level: its number across the chapters, then its name.
  return Printf(_("Level %s: %s"), Language::Number(Number(level.index)).c_str(), _(level.levelName).c_str());
}

int LevelBrief::Moves(const Level& level) { return level.scriptClass == "MoveCount" ? MoveCount::BudgetFor(level) : 0; }

// One second is added per timer item bought: 60 seconds with 5 bought gives 65. A level without a
// clock returns first, so bought seconds cannot give it one.
int LevelBrief::Seconds(const Level& level) {
  if (level.timeSeconds <= 0) return 0;
  int extra = 0;
  if (PlayerData* pd = PlayerData::Instance())
    if (const Powerup* item = Powerup::Load("Powerups/Timer1second")) extra = pd->GetPowerupBuyCount(item->prefsKey);
  return level.timeSeconds + extra;
}

std::string LevelBrief::Clock(const Level& level) {
  if (const int moves = Moves(level))
    return Printf(_n("%s move", "%s moves", static_cast<unsigned long>(moves)), Language::Number(moves).c_str());
  if (const int seconds = Seconds(level))
    return Printf(_n("%s second", "%s seconds", static_cast<unsigned long>(seconds)), Language::Number(seconds).c_str());
  return _("No clock");
}

// A table name may match the script class or the scene; the first match wins.
std::string LevelBrief::Behaviour(const Level& level) {
  for (const auto& [name, text] : kBehaviours)
    if (name == level.scriptClass || name == level.sceneName) return _(text);
  return "";
}

// The order decides when several marks fit. A level without a clock that also has a behaviour gets
// NoClock, so its behaviour shows only as text.
LevelBrief::Mark LevelBrief::MarkOf(const Level& level) {
  if (Moves(level) > 0) return Mark::Moves;
  if (level.timeSeconds <= 0) return Mark::NoClock;
  if (!Behaviour(level).empty()) return Mark::Behaviour;
  return Mark::None;
}

const char* LevelBrief::MarkSprite(Mark mark) {
  switch (mark) {
    case Mark::Moves: return "mark-moves";
    case Mark::NoClock: return "mark-noclock";
    case Mark::Behaviour: return "mark-behaviour";
    case Mark::None: break;
  }
  return "";
}

}  // namespace velmora
