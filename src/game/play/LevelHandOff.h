#pragma once
// The start of a level as the map does it: the chosen level's JSON under "currentlevel", its
// global index under "currentlevelindex", then its scene. Chapter one's levels are listed in
// the data asset "Chapters/ChapterOne".
#include <string>
#include <vector>

#include "game/play/Level.h"

namespace velmora {

class LevelHandOff {
 public:
  static constexpr const char* chapterOnePath = "Chapters/ChapterOne";

  // Level asset paths of chapter one, in order; empty (logged) when the asset is unreadable.
  static std::vector<std::string> ChapterOneLevels();
  // Level N of chapter one with its global index set; false (logged) when there is none.
  static bool LoadLevel(int globalIndex, Level& out);
  // Writes the hand-off keys and loads the level's scene; answers the scene's name, or an
  // empty string when the level or its scene is unknown.
  static std::string StartLevel(int globalIndex);
};

}  // namespace velmora
