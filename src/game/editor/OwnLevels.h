#pragma once
// The player's own levels: the level files in the data folder's "levels" folder, played from
// the map's "My levels" as any level is but off the profile (LevelHandOff::Source::OwnLevel),
// with their results kept in a file of their own, "mylevels.json" in the data folder, by file
// name: the profile's format for the chapters does not change.
#include <string>
#include <vector>

namespace velmora {

class OwnLevels {
 public:
  struct Result {
    int wins = 0;
    int losses = 0;
    int bestStars = 0;  // 0 to 3, of the wins
    bool operator==(const Result&) const = default;
  };
  struct Entry {
    std::string file;     // the level file's path
    std::string name;     // the level's name, or the file's name when it has none
    std::string problem;  // why it cannot be played, in the loader's words; empty when it can
    Result result;
  };

  // Every level file of the folder, by file name, with what each can be played as.
  static std::vector<Entry> List();
  static Result ResultOf(const std::string& file);
  // Plays the file through the real level scene; the level's end comes back to returnScene
  // (the map when empty) and its result is kept. The scene's name, or empty when the file
  // cannot be played (logged with the loader's reasons).
  static std::string Play(const std::string& file, const std::string& returnScene = "");
  // Keeps a level's end in the results file.
  static void Record(const std::string& file, bool won, int stars);
  // "mylevels.json" in the data folder.
  static std::string ResultsPath();
};

}  // namespace velmora
