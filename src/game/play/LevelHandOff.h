#pragma once
// The start of a level as the map does it: the chosen level's JSON under "currentlevel", its
// global index under "currentlevelindex", then its scene. The chapters are the data assets
// under "Chapters" ("Chapters/ChapterOne", ...), each listing its levels from its first
// global index on.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/play/Level.h"

namespace velmora {

class LevelHandOff {
 public:
  static constexpr const char* chapterFolder = "Chapters";
  // A level (global index) the map offers as soon as it is free, as a click on its stone would:
  // the way "Next level" and "Retry" lead from a level's end through the dialog before a
  // level. -1 for none; not saved.
  static inline int offerOnMap = -1;

  // Where the level in play comes from. A level from outside the chapters (a level file tried
  // from the editor, one of the player's own levels) plays as any other but keeps off the
  // profile: its index is -1, so it has no record, and the controller asks the profile for
  // nothing (no life, no payment, no powerups, no achievements).
  enum class Source { Chapter, Trial, OwnLevel };
  struct Run {
    Source source = Source::Chapter;
    std::string file;         // the level's file, for one from outside the chapters
    std::string returnScene;  // where the level's end leads; the map when empty
  };
  static Run run;
  static bool Outside() { return run.source != Source::Chapter; }
  static std::string ReturnScene() { return run.returnScene.empty() ? "LevelSelect" : run.returnScene; }

  struct Chapter {
    std::string path;  // "Chapters/ChapterTwo"
    std::string name;
    int startIndex = 0;
    int starsRequired = 50;
    int unlockCost = 20;
    std::vector<std::string> levels;  // level asset paths, in order
    // Map art; empty means the map's default for the chapter's position.
    std::string background;
    std::string tab;
  };

  // A chapter asset's fields: false with the reason when it has no level list, a "startIndex"
  // that is not a whole number from 0, a name or picture that is not a text, an entry that is
  // not a level path, or levels that run past the last int index.
  static bool ChapterFromJson(const std::string& path, const nlohmann::json& j, Chapter& out, std::string* why);
  // Every readable chapter asset, ordered by first global index, each starting where the one
  // before it ends, read once for the assets folder (again after Assets::SetRoot or Reset). A
  // chapter that overlaps the one before it or leaves a gap is left out with a warning.
  static std::vector<Chapter> Chapters();
  // How many global level indices the chapters hold: 0 to the end of the furthest chapter.
  static int LevelCount();
  // The level at a global index with that index set; false (logged) when no chapter has it.
  static bool LoadLevel(int globalIndex, Level& out);
  // Writes the hand-off keys and loads the level's scene; answers the scene's name, or an
  // empty string when the level or its scene is unknown.
  static std::string StartLevel(int globalIndex);
  // The same for a level from outside the chapters, played as `how` says: its index becomes
  // -1. Empty when its scene is unknown or the loader's checks refuse it (logged).
  static std::string StartOutside(Level level, Run how);

 private:
  static std::vector<Chapter> ReadChapters();
};

}  // namespace velmora
