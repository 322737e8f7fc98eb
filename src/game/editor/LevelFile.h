#pragma once
// Level files: a level's JSON written as the game's own level assets are, and read with the
// level loader's own checks (Level::FromJson, then Level::Problems), so that whatever the game
// would refuse is refused here in the loader's words. The player's levels live in the data
// folder's "levels" folder.
#include <string>
#include <vector>

#include "game/play/Level.h"

namespace velmora {

class LevelFile {
 public:
  // Far above any level; a larger file is refused unread.
  static constexpr size_t maxBytes = 1 << 20;

  struct Reading {
    bool ok = false;  // read, and playable as it stands
    // Read as far as the loader's checks: the level is there, perhaps with problems.
    bool read = false;
    Level level;
    // Why not: the reading's one reason, or every problem Level::Problems names.
    std::vector<std::string> problems;
  };

  // A file that cannot be read, is too large, is not JSON or not a level gives one reason; a
  // level the loader would refuse gives all of its problems.
  static Reading Read(const std::string& path);
  static Reading Parse(const std::string& text);

  // The text a level is saved as: its JSON form, two spaces to an indent, a newline at the end.
  static std::string Text(const Level& level);
  // Writes the level atomically. A level the loader would refuse is not written: false with the
  // loader's messages in problems (a failed write gives one reason there).
  static bool Write(const std::string& path, const Level& level, std::vector<std::string>* problems = nullptr);

  // The player's levels folder, "levels" in the data folder (not created here).
  static std::string Folder();
  // The level files in it (".json"), by name.
  static std::vector<std::string> List();
};

}  // namespace velmora
