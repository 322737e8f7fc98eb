/*
 * Turns developer switches into shared state that other code reads later. A lambda run during
 * static initialisation hands App one entry per switch, and each entry's handler writes static
 * members of GameOptions, AutoAnswer, LevelEditor or ScreenPose. The two switches that take a
 * level number share ParseLevel for the value and LevelProblem for the message, which is built
 * from the chapters LevelHandOff lists.
 */
#include "content/GameOptions.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>

#include "engine/App.h"
#include "game/devtools/ScreenPose.h"
#include "game/editor/LevelEditor.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/play/LevelHandOff.h"

namespace velmora {

namespace {

// The whole string must be a number: the test on end refuses "12x", and from_chars itself reports
// an error for empty text, a leading space or a value too large for int. "-3" does parse, so
// whether the level exists is left to LevelProblem.
std::optional<int> ParseLevel(const std::string& v) {
  int n = -1;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

// A level some chapter holds; otherwise the answer names the levels they do hold.
std::string LevelProblem(const std::string& v) {
  std::optional<int> n = ParseLevel(v);
  if (!n) return "'" + v + "' is not a level number";
  // Start values that the first chapter with levels replaces; last stays -1 when no chapter has
  // one.
  int first = std::numeric_limits<int>::max(), last = -1;
  for (const LevelHandOff::Chapter& c : LevelHandOff::Chapters()) {
    const int size = static_cast<int>(c.levels.size());
    // The upper end is exclusive: a chapter starting at 20 with 15 levels holds 20 to 34, and 35
    // belongs to another chapter or to none.
    if (*n >= c.startIndex && *n < c.startIndex + size) return "";
    // An empty chapter would otherwise set last to one before its start, and could pull first down
    // to a level nobody holds.
    if (size == 0) continue;
    first = std::min(first, c.startIndex);
    last = std::max(last, c.startIndex + size - 1);
  }
  if (last < 0) return "no level " + v + ": no chapter lists any level";
  return "no level " + v + " in the chapters, which hold levels " + std::to_string(first) + " to " +
         std::to_string(last);
}

const bool registered = [] {
  App::AddOption({"--level", "N",
                  "play level N of the chapters (through the first scene) and quit when it is left",
                  [](const std::string& v) {
                    GameOptions::level = ParseLevel(v);
                    return GameOptions::level.has_value();
                  },
                  LevelProblem});
  App::AddOption({"--autoplay", "",
                  "let the automatic player play every level scene and answer its dialogs\n"
                  "                      (--autoplay=ads: take the advertisement in the dialogs;\n"
                  "                      --autoplay=screen: play from what the window shows, with\n"
                  "                      the pointer alone)",
                  [](const std::string& v) {
                    // Refused before anything is written, so a wrong word leaves the earlier
                    // settings as they were.
                    if (!v.empty() && v != "ads" && v != "screen") return false;
                    GameOptions::autoplay = true;
                    GameOptions::screenPlay = v == "screen";
                    // The screen player presses the dialogs' answers itself.
                    AutoAnswer::enabled = v != "screen";
                    AutoAnswer::ads = v == "ads";
                    return true;
                  }});
  App::AddOption({"--until-won", "N",
                  "with --autoplay from the first scene: quit on the map once level N (from 0) is won",
                  [](const std::string& v) {
                    // A failed parse stores nullopt, which also drops a number set before.
                    GameOptions::untilWon = ParseLevel(v);
                    return GameOptions::untilWon.has_value();
                  },
                  LevelProblem});
  App::AddOption({"--editor", "",
                  "open the level editor on a new level, or with --editor FILE on that level file",
                  [](const std::string& v) {
                    GameOptions::editor = true;
                    // Empty when no FILE is given, which stands for a new level.
                    LevelEditor::fileToOpen = v;
                    return true;
                  },
                  {}, true});
  App::AddOption({"--pose", "NAME",
                  "set each level up for a screenshot once its field rests: selection (a slide\n"
                  "                      held), pause (the pause menu), won (the win dialog) or lost\n"
                  "                      (the failure pages);\n"
                  "                      map: the map past its title layer, age and reward dialogs;\n"
                  "                      shop, settings, ready: that dialog (ready: the one before\n"
                  "                      the next level) opened over it; age: a first start's age\n"
                  "                      question answered too soon",
                  [](const std::string& v) { return ScreenPose::Parse(v, ScreenPose::pose); }});
  return true;
}();

}  // namespace

}  // namespace velmora
