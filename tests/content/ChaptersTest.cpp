/*
 * Checks the level data of all three chapters against the rules that hold between levels:
 * numbering, loadable scenes and scripts, goals that can be met, rising difficulty, star gates and
 * the pace of new behaviours. Levels are addressed by one global index from 0 to 83, with 28 to a
 * chapter, and the tests rely on that arithmetic to find chapter borders.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/SceneManager.h"
#include "game/play/LevelHandOff.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using Chapters = EngineTest;

int RequiredTiles(const Level& l) {
  int n = 0;
  for (const auto& r : l.requirementList) n += r.amount;
  return n;
}

// Tiles asked for times the types that compete with them: more of either is harder.
double Demand(const Level& l) { return RequiredTiles(l) * static_cast<double>(l.enabledTiles.size()); }

TEST_F(Chapters, ThreeChaptersOfTwentyEightLevelsFollowOnInOrder) {
  const auto chapters = LevelHandOff::Chapters();
  ASSERT_EQ(chapters.size(), 3u);
  const char* paths[] = {"Chapters/ChapterOne", "Chapters/ChapterTwo", "Chapters/ChapterThree"};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(paths[c]);
    EXPECT_EQ(chapters[static_cast<size_t>(c)].path, paths[c]);
    EXPECT_EQ(chapters[static_cast<size_t>(c)].startIndex, 28 * c);
    EXPECT_EQ(chapters[static_cast<size_t>(c)].levels.size(), 28u);
  }
  Level beyond;
  // Three chapters of 28 make 84 the first index past the end, and -1 the nearest one before the
  // start.
  EXPECT_FALSE(LevelHandOff::LoadLevel(84, beyond));
  EXPECT_FALSE(LevelHandOff::LoadLevel(-1, beyond));
}

TEST_F(Chapters, EveryLevelLoadsWithItsIndexAKnownSceneAndKnownBehaviour) {
  for (int i = 0; i < 84; ++i) {
    SCOPED_TRACE(i);
    Level l;
    ASSERT_TRUE(LevelHandOff::LoadLevel(i, l));
    EXPECT_EQ(l.index, i);
    EXPECT_TRUE(SceneManager::Has(l.SceneToLoad())) << l.SceneToLoad();
    if (!l.scriptClass.empty()) {
      EXPECT_TRUE(ComponentRegistry::Has(l.scriptClass)) << l.scriptClass;
    }
    EXPECT_GT(l.fieldSize.x, 0);
    EXPECT_GT(l.fieldSize.y, 0);
    ASSERT_FALSE(l.enabledTiles.empty());
    ASSERT_FALSE(l.requirementList.empty());
    for (const auto& r : l.requirementList) {
      // A goal may name a tile from either the enabled or the extra list. One found in neither
      // could not be drawn, so the level could not be won by drawing.
      bool drawable = false;
      for (auto* s : l.enabledTiles) drawable |= s == r.type;
      for (auto& e : l.extraTiles) drawable |= e.type == r.type;
      EXPECT_TRUE(drawable) << r.type->name << " is never drawn";
      EXPECT_GT(r.amount, 0);
    }
    if (l.timeSeconds <= 0) {
      for (auto& e : l.extraTiles) EXPECT_NE(e.type->name, "freeze") << "extra time for a level with no clock";
    }
    if (!l.columnHeights.empty()) {
      // A list of column heights is optional, but when present it needs one entry per column, so a
      // field 6 wide needs 6.
      EXPECT_EQ(static_cast<int>(l.columnHeights.size()), l.fieldSize.x);
    }
    if (!l.rowWidths.empty()) {
      EXPECT_EQ(static_cast<int>(l.rowWidths.size()), l.fieldSize.y);
    }
  }
}

TEST_F(Chapters, DifficultyRisesFromChapterToChapterAndWithinEach) {
  std::vector<double> demand;
  for (int i = 0; i < 84; ++i) {
    Level l;
    ASSERT_TRUE(LevelHandOff::LoadLevel(i, l));
    demand.push_back(Demand(l));
  }
  auto mean = [&](int from, int to) {
    double s = 0;
    for (int i = from; i < to; ++i) s += demand[static_cast<size_t>(i)];
    return s / (to - from);
  };
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const int s = 28 * c;
    // For the second chapter s is 28, so levels 28 to 41 are compared with 42 to 55, and the whole
    // of 28 to 55 with 0 to 27.
    EXPECT_LT(mean(s, s + 14), mean(s + 14, s + 28));
    if (c > 0) {
      EXPECT_LT(mean(s - 28, s), mean(s, s + 28));
    }
  }
}

// Winning most of what came before with two stars is enough to get in; one star a level is not.
TEST_F(Chapters, StarsRequiredFollowWhatCameBefore) {
  for (const char* path : {"Chapters/ChapterTwo", "Chapters/ChapterThree"}) {
    SCOPED_TRACE(path);
    auto j = Assets::LoadJson(path);
    ASSERT_TRUE(j);
    const int before = (*j)["startIndex"].get<int>();
    const int stars = (*j)["starsRequired"].get<int>();
    // Integer division comes first: with 28 levels before, three quarters is 21, so the gate lies
    // between 29 and 42 stars; with 56 before, between 57 and 84.
    EXPECT_LE(stars, 2 * (before * 3 / 4));
    EXPECT_GT(stars, before);
    EXPECT_GT((*j)["unlockCost"].get<int>(), 0);
  }
}


// What a level brings beyond plain tiles: its behaviour class, the storm scene, fading dust.
std::vector<std::string> Behaviours(const Level& l) {
  std::vector<std::string> out;
  if (!l.scriptClass.empty()) out.push_back(l.scriptClass);
  if (l.sceneName == "GamePlayStorm") out.push_back("storm");
  for (const auto& e : l.extraTiles)
    if (e.type && e.type->name == "fairydust_1") out.push_back("fairy dust");
  return out;
}

TEST_F(Chapters, BehavioursComeOneAtATimeWithAStoryPageAndEachReturns) {
  std::map<std::string, int> uses;  // in chapters two and three
  std::set<std::string> seen;
  for (int i = 0; i < 84; ++i) {
    SCOPED_TRACE(i);
    Level l;
    ASSERT_TRUE(LevelHandOff::LoadLevel(i, l));
    int fresh = 0;
    for (const auto& b : Behaviours(l)) {
      if (i >= 28) ++uses[b];
      // insert reports false for a behaviour already met, so only its first appearance needs a
      // story page. Chapter one fills this set too, although its levels do not count towards uses.
      if (!seen.insert(b).second) continue;
      ++fresh;
      EXPECT_FALSE(l.dialogs.empty()) << b << " arrives without a story page";
    }
    EXPECT_LE(fresh, 1) << "two new things at once";
  }
  const std::pair<const char*, int> least[] = {
      {"FreezeColumn", 2}, {"RowShift", 2}, {"TileRotate", 2}, {"RainCloud", 2}, {"FreeFall", 2},
      {"MeteorShower", 2}, {"fairy dust", 2}, {"storm", 2}, {"MoveCount", 3},
  };
  // A behaviour that never occurred reads as 0 here, because the map creates the missing entry,
  // and so fails its minimum.
  for (const auto& [b, n] : least) EXPECT_GE(uses[b], n) << b;
}

}  // namespace
}  // namespace velmora::test
