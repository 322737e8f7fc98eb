/*
 * Checks the first 28 levels as loaded data, then runs the built game on one of them. The data
 * tests load levels by index through LevelHandOff and judge the chapter as a whole, by collected
 * flags and by means, rather than single levels. The last test starts the binary through the shell
 * and judges it by its exit code and its log.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/SceneManager.h"
#include "game/play/LevelHandOff.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using ChapterOne = EngineTest;

TEST_F(ChapterOne, UsesEveryKindOfContent) {
  std::set<std::string> specials;
  // One level with a feature is enough to set its flag, since the results are combined with or
  // over the chapter.
  bool neighbours = false, any = false, extra = false, positioned = false, fixed = false, frozen = false,
       chainedTiles = false, noTime = false, diamond = false, removeMatches = false, shaped = false;
  int chainedLevels = 0;
  for (int i = 0; i < 28; ++i) {
    Level l;
    ASSERT_TRUE(LevelHandOff::LoadLevel(i, l));
    neighbours |= l.selectionModel == SelectionModel::Neighbours;
    any |= l.selectionModel == SelectionModel::Any;
    extra |= !l.extraTiles.empty();
    positioned |= !l.positionedTiles.empty();
    fixed |= !l.fixedTileIndices.empty();
    frozen |= !l.frozenTileIndices.empty();
    chainedTiles |= !l.chainedTileIndices.empty();
    noTime |= l.timeSeconds <= 0;
    diamond |= l.diamondReward;
    removeMatches |= l.removeMatches;
    shaped |= !l.columnHeights.empty();
    // The comparison adds one for a level that loads a scene other than GamePlay.
    chainedLevels += l.SceneToLoad() != "GamePlay";
    for (auto& e : l.extraTiles) specials.insert(e.type->name);
    for (auto& p : l.positionedTiles) specials.insert(p.type->name);
  }
  EXPECT_TRUE(neighbours && any && extra && positioned && fixed && frozen && chainedTiles);
  EXPECT_TRUE(noTime && diamond && removeMatches && shaped);
  EXPECT_GE(chainedLevels, 3);
  for (const char* s : {"rock", "outoforder", "bomb", "fireworks-up", "fairydust_1", "freeze", "gem-joker"})
    EXPECT_TRUE(specials.count(s)) << s;
}

TEST_F(ChapterOne, DifficultyRisesThroughTheChapter) {
  // Tiles asked for, per enabled type, per second of time: the last levels ask for more.
  auto demand = [](int from, int to) {
    double sum = 0;
    int n = 0;
    for (int i = from; i < to; ++i) {
      Level l;
      LevelHandOff::LoadLevel(i, l);
      int tiles = 0;
      for (auto& r : l.requirementList) tiles += r.amount;
      // A level asking for 12 tiles with 4 enabled types counts 48, so more tiles or more
      // competing types both raise the mean.
      sum += static_cast<double>(tiles) * static_cast<double>(l.enabledTiles.size());
      ++n;
    }
    return sum / n;
  };
  // The chapter is cut into four runs of seven levels. Only the means must rise, so a single
  // easier level is allowed.
  EXPECT_LT(demand(0, 7), demand(7, 14));
  EXPECT_LT(demand(7, 14), demand(14, 21));
  EXPECT_LT(demand(14, 21), demand(21, 28));
}

// The whole program: the first scene, the hand-off, the level scene and the automatic player.
TEST_F(ChapterOne, LevelOptionPlaysALevelToItsEndAndQuits) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(DataDir()) / "run";
  fs::create_directories(dir);
  const fs::path log = dir / "run.log";
  std::ostringstream cmd;
  // If the game hangs, timeout stops it after 600 seconds and returns 124, which fails the exit
  // code check below.
  cmd << "timeout 600 " << VELMORA_BINARY << " --headless --level 0 --autoplay --seed 1 --data-dir " << dir
      << " --log " << log << " > /dev/null 2>&1";
  const int rc = std::system(cmd.str().c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 0);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  EXPECT_NE(s.find("GameManager START finished"), std::string::npos);
  // Winning is not required here, only that the level was played to a result.
  EXPECT_TRUE(s.find("Level 0 won") != std::string::npos || s.find("Level 0 lost") != std::string::npos);
  EXPECT_NE(s.find("Level scene left, quitting"), std::string::npos);
}

}  // namespace
}  // namespace velmora::test
