#include "game/navigation/LevelBrief.h"

#include <string_view>
#include <utility>

#include "game/behaviours/MoveCount.h"
#include "game/play/Level.h"
#include "game/profile/PlayerData.h"

namespace velmora {

namespace {
// Behaviour classes and special scenes, in the words a player reads. The tutorial's hints are
// the game explaining itself, not a twist to warn of.
constexpr std::pair<std::string_view, const char*> kBehaviours[] = {
    {"TileRotate", "Stones turn their backs to you"},
    {"FreezeColumn", "Columns freeze over now and then"},
    {"RowShift", "Rows of stones shift sideways"},
    {"FreeFall", "Stones fall slowly in thin air"},
    {"MeteorShower", "Meteors crash into the field"},
    {"RainCloud", "Rain washes the field now and then"},
    {"GamePlayChained", "Stones hang on chains"},
    {"GamePlayStorm", "A storm: the lamps come and go"},
};
}  // namespace

std::string LevelBrief::Title(const Level& level) {
  return "Level " + std::to_string(Number(level.index)) + ": " + level.levelName;
}

int LevelBrief::Moves(const Level& level) { return level.scriptClass == "MoveCount" ? MoveCount::BudgetFor(level) : 0; }

int LevelBrief::Seconds(const Level& level) {
  if (level.timeSeconds <= 0) return 0;
  int extra = 0;
  if (PlayerData* pd = PlayerData::Instance())
    if (const Powerup* item = Powerup::Load("Powerups/Timer1second")) extra = pd->GetPowerupBuyCount(item->prefsKey);
  return level.timeSeconds + extra;
}

std::string LevelBrief::Clock(const Level& level) {
  if (const int moves = Moves(level)) return std::to_string(moves) + " moves";
  if (const int seconds = Seconds(level)) return std::to_string(seconds) + " seconds";
  return "No clock";
}

std::string LevelBrief::Behaviour(const Level& level) {
  for (const auto& [name, text] : kBehaviours)
    if (name == level.scriptClass || name == level.sceneName) return text;
  return "";
}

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
