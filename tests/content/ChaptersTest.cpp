/*
 * Checks the shipped chapters as content, then how the loader treats a faulty one added to them.
 * The first tests walk levels 0 to 83 through LevelHandOff and compare indices, goals, difficulty,
 * star gates and the pace of new behaviours. The ExtraChapter tests build a private asset folder
 * of links to the real one, write a fourth chapter into it and read the resulting chapters, log
 * lines, profile and house cards.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "game/ads/HouseAds.h"
#include "game/play/LevelHandOff.h"
#include "game/profile/PlayerData.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using Chapters = EngineTest;

// Sums the amounts over all goals, so goals of 10 and 15 tiles give 25; with 5 enabled tile types
// Demand makes that 125.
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
  // Three chapters of 28 fill indices 0 to 83, so 84 and -1 are the nearest indices outside on
  // either side.
  Level beyond;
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
      // A goal can be met only if its tile type can turn up, either among the enabled tiles or
      // among the extra ones. Types are compared by pointer, so both lists must refer to the same
      // loaded asset.
      bool drawable = false;
      for (auto* s : l.enabledTiles) drawable |= s == r.type;
      for (auto& e : l.extraTiles) drawable |= e.type == r.type;
      EXPECT_TRUE(drawable) << r.type->name << " is never drawn";
      EXPECT_GT(r.amount, 0);
    }
    if (l.timeSeconds <= 0) {
      for (auto& e : l.extraTiles) EXPECT_NE(e.type->name, "freeze") << "extra time for a level with no clock";
    }
    // An empty list is allowed and skips the check; a filled one needs one entry per column here,
    // and one per row for rowWidths below.
    if (!l.columnHeights.empty()) {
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
  // The range is half open: mean(0, 14) averages levels 0 to 13. An empty range would divide by
  // zero, so from must stay below to.
  auto mean = [&](int from, int to) {
    double s = 0;
    for (int i = from; i < to; ++i) s += demand[static_cast<size_t>(i)];
    return s / (to - from);
  };
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    // For c = 1, s is 28: levels 28 to 41 must average less than 42 to 55, and the whole of 0 to
    // 27 less than 28 to 55. Only averages are compared, so a single level may be easier than the
    // one before it.
    const int s = 28 * c;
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
    // Integer division rounds the three quarters down before doubling. With 28 levels before, 21
    // levels at two stars give 42, so the gate must lie between 29 and 42; with 56 before, between
    // 57 and 84.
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
      // Uses are counted before the test for novelty, so the level that introduces a behaviour
      // counts as well. Chapter one fills seen but not uses: a behaviour met there is no longer
      // new later, yet must still come back.
      if (i >= 28) ++uses[b];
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
  // Indexing the map yields 0 for a behaviour that never occurred, so a missing one fails here
  // like a rare one.
  for (const auto& [b, n] : least) EXPECT_GE(uses[b], n) << b;
}

// The shipped assets with one chapter asset more, written by the test.
class ExtraChapter : public EngineTest {
 protected:
  // Every asset entry is linked except Chapters, which becomes a real folder with a link per file.
  // Linking that folder whole would make Write put ChapterFour.json into the shipped assets.
  void SetUp() override {
    EngineTest::SetUp();
    namespace fs = std::filesystem;
    const fs::path real = Assets::Root();
    root_ = fs::path(DataDir()) / "assets";
    fs::create_directories(root_ / "Chapters");
    for (auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "Chapters") fs::create_directory_symlink(e.path(), root_ / e.path().filename());
    for (auto& e : fs::directory_iterator(real / "Chapters")) fs::create_symlink(e.path(), root_ / "Chapters" / e.path().filename());
    Assets::SetRoot(root_.string());
  }
  void TearDown() override {
    Assets::Reset();
    EngineTest::TearDown();
  }
  // The folder set again: the chapters are read once for it.
  void Write(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // root is set again.
    std::ofstream(root_ / "Chapters" / "ChapterFour.json") << text;
    Assets::SetRoot(root_.string());
  }
  // A chapter of two of chapter one's levels, from the given first index.
  static std::string At(const std::string& start) {
    return R"({"name": "Chapter Four", "startIndex": )" + start + R"(, "levels": ["Levels/Level00", "Levels/Level01"]})";
  }
  std::filesystem::path root_;
};

TEST_F(ExtraChapter, AChapterThatLeavesAGapOrOverlapsIsLeftOutWithAWarning) {
  // The expected start is where the chapters before it end. A start of 20 falls after chapter one
  // but before chapter two, hence 28 rather than 84. Chapters two and three still load in that
  // case, so a chapter left out does not shift those after it. Only 84 fits, and its two levels
  // bring the total to 86.
  struct Case {
    std::string start, warned;
    int levels;
  } cases[] = {
      {"84", "", 86},
      {"40000", "Chapters/ChapterFour starts at level 40000 where 84 was expected; it is left out", 84},
      {"2147483600", "Chapters/ChapterFour starts at level 2147483600 where 84 was expected; it is left out", 84},
      {"85", "Chapters/ChapterFour starts at level 85 where 84 was expected; it is left out", 84},
      {"83", "Chapters/ChapterFour starts at level 83 where 84 was expected; it is left out", 84},
      {"20", "Chapters/ChapterFour starts at level 20 where 28 was expected; it is left out", 84},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Write(At(c.start));
    LogCapture log;
    const auto chapters = LevelHandOff::Chapters();
    EXPECT_EQ(chapters.size(), c.levels == 86 ? 4u : 3u);
    // Adding up the level counts proves there is neither gap nor overlap: each start must equal
    // the sum so far, and the final sum must equal the level count.
    int from = 0;
    for (const auto& ch : chapters) {
      EXPECT_EQ(ch.startIndex, from) << ch.path;
      from += static_cast<int>(ch.levels.size());
    }
    EXPECT_EQ(from, c.levels);
    if (c.warned.empty()) {
      EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Texts());
    } else {
      ASSERT_EQ(log.Lines().size(), 1u) << testing::PrintToString(log.Texts());
      EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
      EXPECT_EQ(log.Lines()[0].text, c.warned);
    }
    EXPECT_EQ(LevelHandOff::LevelCount(), c.levels);
  }
}

// The whole start over a chapter far past the others: the profile stays a few kilobytes and
// loads again on the next start.
TEST_F(ExtraChapter, AChapterFarPastTheOthersLeavesTheProfileLoadable) {
  Write(At("40000"));
  GameObject* holder = Assets::Instantiate("PlayerData");
  ASSERT_TRUE(holder);
  PlayerData* pd = holder->GetComponent<PlayerData>();
  Step();
  LevelHandOff::StartLevel(40000);
  // The chapter was left out, so level 40000 has no record. The single entry expected below shows
  // that starting it did not fill the profile with records up to that index.
  EXPECT_EQ(pd->LevelDataFor(40000), nullptr);
  pd->LevelDataFor(0)->bestCoins = 9;
  pd->SetCoins(1);
  EXPECT_EQ(pd->data.levels.size(), 1u);
  Destroy(holder);
  Step();
  LogCapture log;
  // This is a second profile object, so the 9 it reports can only have come from what the first
  // one stored.
  pd = Assets::Instantiate("PlayerData")->GetComponent<PlayerData>();
  ASSERT_EQ(pd->data.levels.size(), 1u) << testing::PrintToString(log.Texts());
  EXPECT_EQ(pd->data.levels[0].bestCoins, 9);
}

TEST_F(ExtraChapter, AMemberOfTheWrongTypeRefusesTheChapterAndTheHouseCardsStillCome) {
  // Each case has one member of the wrong type, and the warning quotes its value as JSON: the text
  // "84" keeps its quotes, which tells it from the number 84.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"name": 3, "startIndex": 84, "levels": ["Levels/Level00"]})", "Chapters/ChapterFour: name holds 3, not a text"},
      {R"({"tab": [], "startIndex": 84, "levels": ["Levels/Level00"]})", "Chapters/ChapterFour: tab holds [], not a text"},
      {R"({"background": {}, "startIndex": 84, "levels": ["Levels/Level00"]})",
       "Chapters/ChapterFour: background holds {}, not a text"},
      {R"({"name": "Four", "startIndex": "84", "levels": ["Levels/Level00"]})",
       "Chapters/ChapterFour: startIndex holds \"84\", not a whole number from 0"},
      {R"({"name": "Four", "startIndex": 84, "starsRequired": "many", "levels": ["Levels/Level00"]})",
       "Chapters/ChapterFour: starsRequired holds \"many\", not a whole number from 0"},
  };
  GameObject* ads = GameObject::Create("Ads");
  HouseAds* house = ads->AddComponent<HouseAds>();
  for (const auto& [text, warned] : cases) {
    SCOPED_TRACE(text);
    Write(text);
    // The capture starts after Write because the chapters are read, and the warning logged, only
    // when Cards asks for them.
    LogCapture log;
    std::vector<std::string> titles;
    for (const auto& card : house->Cards()) titles.push_back(card.title);
    EXPECT_TRUE(log.Contains(warned)) << testing::PrintToString(log.Texts());
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Chapter Two is waiting"), 1) << testing::PrintToString(titles);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Chapter Three is waiting"), 1);
    // Together with the two counts above, a total of 2 rules out a card for the refused chapter
    // under whatever title.
    EXPECT_EQ(std::count_if(titles.begin(), titles.end(), [](const std::string& t) { return t.ends_with(" is waiting"); }), 2);
  }
}

}  // namespace
}  // namespace velmora::test
