#pragma once
// The start of a level as the map does it: the chosen level's JSON under "currentlevel", its
// global index under "currentlevelindex", then its scene. The chapters are the data assets
// under "Chapters" ("Chapters/ChapterOne", ...), each listing its levels from its first
// global index on.
#include <string>
#include <vector>

#include "game/play/Level.h"

namespace velmora {

class LevelHandOff {
 public:
  static constexpr const char* chapterFolder = "Chapters";

  struct Chapter {
    std::string path;  // "Chapters/ChapterTwo"
    std::string name;
    int startIndex = 0;
    std::vector<std::string> levels;  // level asset paths, in order
  };

  // Every readable chapter asset, ordered by first global index. A chapter that overlaps the
  // one before it or leaves a gap is logged; its levels keep the indices it names.
  static std::vector<Chapter> Chapters();
  // The level at a global index with that index set; false (logged) when no chapter has it.
  static bool LoadLevel(int globalIndex, Level& out);
  // Writes the hand-off keys and loads the level's scene; answers the scene's name, or an
  // empty string when the level or its scene is unknown.
  static std::string StartLevel(int globalIndex);
};

}  // namespace velmora
