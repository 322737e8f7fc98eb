// The level hand-off form: round trip, defaults of a sparse object, refused input.
#include "game/play/Level.h"

#include <gtest/gtest.h>

#include <limits>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "game/play/LevelHandOff.h"

namespace velmora {
namespace {

// Gives a value to the 24 members that MembersAreWrittenInFieldOrder lists. A member lost in
// writing or reading comes back as its default, and a comparison notices that only when the value
// set here is a different one, so a new member needs a non-default value here too. The sprites are
// registered first because Level::FromJson refuses a sprite name it cannot find.
Level FullLevel() {
  const Sprite* red = Assets::RegisterSprite("test-gem-red");
  const Sprite* blue = Assets::RegisterSprite("test-gem-blue");
  const Sprite* face = Assets::RegisterSprite("test-face");
  Level l;
  l.levelName = "Stormy Start";
  l.sceneName = "GamePlayStorm";
  l.timeSeconds = 95;
  l.selectionModel = SelectionModel::Any;
  l.fallingDiamondChancePercent = 37.5f;
  l.diamondReward = true;
  l.removeMatches = true;
  l.scriptClass = "MoveCount";
  // The quotes inside this text have to be escaped by the writer; left bare, they would end the
  // JSON string early.
  l.extraData = "{\"moves\":12}";
  l.fieldSize = {7, 9};
  // Three heights for a field of 7 columns: the round trip expects success, so FromJson has to
  // accept a list shorter than the field.
  l.columnHeights = {9, 8, 7};
  l.rowWidths = {7, 6};
  l.positionedObjects = {{{1.5f, -2, 0.25f}, "Obstacles/Rock"}};
  // One dialog has a line break to escape and the other has no character, so a null sprite must
  // survive the trip as null rather than be refused as an unknown name.
  l.dialogs = {{face, "Hello.\nTwo lines."}, {nullptr, "Keeps the picture"}};
  l.successDialogs = {{face, "Well done"}};
  l.failedDialogs = {{nullptr, "Again?"}};
  l.requirementList = {{red, 20}, {blue, 15}};
  l.enabledTiles = {red, blue};
  l.extraTiles = {{blue, 5}};
  l.positionedTiles = {{red, 3}, {blue, 11}};
  l.fixedTileIndices = {4};
  // The repeats carry meaning: an index listed three times must come back three times, so the list
  // can be neither merged nor treated as a set.
  l.chainedTileIndices = {6, 6, 6};
  l.frozenTileIndices = {8, 9};
  l.index = 12;
  return l;
}

// Writes the full level to text and reads it into an empty one. The single checks after the ==
// would still catch a loss in a member that Level's operator== did not compare.
TEST(LevelJson, RoundTripGivesBackEveryField) {
  Level l = FullLevel();
  Level back;
  std::string err;
  ASSERT_TRUE(Level::FromJson(l.ToJsonString(), back, &err)) << err;
  EXPECT_TRUE(back == l);
  EXPECT_EQ(back.dialogs[0].text, "Hello.\nTwo lines.");
  EXPECT_EQ(back.dialogs[1].character, nullptr);
  EXPECT_EQ(back.positionedTiles[1].type->name, "test-gem-blue");
  EXPECT_EQ(back.positionedTiles[1].index, 11);
  EXPECT_EQ(back.index, 12);
  EXPECT_EQ(back.chainedTileIndices.size(), 3u);
}

TEST(LevelJson, MembersAreWrittenInFieldOrder) {
  // Kept in a named variable because items() refers to the object it is called on; in the loop
  // below, a temporary could be gone before the first key is read.
  const auto j = FullLevel().ToJson();
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "levelName", "sceneName", "timeSeconds", "selectionModel", "fallingDiamondChancePercent",
                      "diamondReward", "removeMatches", "scriptClass", "extraData", "fieldSize", "columnHeights",
                      "rowWidths", "positionedObjects", "dialogs", "successDialogs", "failedDialogs",
                      "requirementList", "enabledTiles", "extraTiles", "positionedTiles", "fixedTileIndices",
                      "chainedTileIndices", "frozenTileIndices", "index"}));
  EXPECT_EQ(j["selectionModel"], 1) << "enumerations as their integer values";
  // "type" coming before "index" shows that nested objects keep their field order too, since
  // sorting by name would put "index" first.
  EXPECT_EQ(j["positionedTiles"][0].begin().key(), "type");
}

TEST(LevelJson, MissingMembersKeepTheDefaults) {
  Level l;
  // No error string is passed here, so the reason is optional for callers that need just the true
  // or false.
  ASSERT_TRUE(Level::FromJson(R"({"levelName": "Short", "timeSeconds": 60})", l));
  EXPECT_EQ(l.levelName, "Short");
  EXPECT_EQ(l.timeSeconds, 60);
  EXPECT_FLOAT_EQ(l.fallingDiamondChancePercent, 20);
  EXPECT_EQ(l.index, -1);
  EXPECT_EQ(l.sceneName, "");
  // An empty sceneName stays empty in the data; the fallback to "GamePlay" is made when
  // SceneToLoad is asked, so writing the level out again does not store the fallback.
  EXPECT_EQ(l.SceneToLoad(), "GamePlay");
  EXPECT_EQ(l.selectionModel, SelectionModel::Neighbours);
  EXPECT_TRUE(l.requirementList.empty());
  // A fresh level each read: earlier content of the target does not leak in.
  Level reused = FullLevel();
  ASSERT_TRUE(Level::FromJson("{}", reused));
  EXPECT_TRUE(reused == Level{});
  Level named;
  named.sceneName = "Tutorial";
  EXPECT_EQ(named.SceneToLoad(), "Tutorial");
}

// The limits of int itself must pass, and 5.0 counts as the integer 5 because it has no fraction;
// 60.5 is refused in the test of refused input. 3.4e38 lies just below the largest float, about
// 3.4028e38.
TEST(LevelJson, NumbersAtTheEndsOfTheirRangeAreKeptExactly) {
  Level l;
  std::string err;
  ASSERT_TRUE(Level::FromJson(R"({"timeSeconds": -2147483648, "index": 2147483647, "fieldSize": {"x": 5.0, "y": 6},
                                  "fallingDiamondChancePercent": 3.4e38, "fixedTileIndices": [-2147483648, 2147483647]})",
                              l, &err))
      << err;
  EXPECT_EQ(l.timeSeconds, std::numeric_limits<int>::min());
  EXPECT_EQ(l.index, std::numeric_limits<int>::max());
  EXPECT_EQ(l.fieldSize, (Vec2Int{5, 6}));
  EXPECT_EQ(l.fallingDiamondChancePercent, 3.4e38f);
  EXPECT_EQ(l.fixedTileIndices, (std::vector<int>{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}));
}

// Several numbers are chosen to look harmless once cut to 32 bits: 4294967596 is 2^32 + 300 and
// would become a price of 300, and 4294967297 would become 1. The range therefore has to be
// checked on the wide value, before it is narrowed. 1e39 does the same job for a float, which
// cannot hold it.
TEST(LevelJson, ItemAssetsRefuseNumbersTheirFieldsCannotHold) {
  struct Case {
    const char* text;
    const char* member;
  } cases[] = {
      {R"({"prefsKey": "powerup_luck", "price": 1e10})", "member price"},
      {R"({"prefsKey": "powerup_luck", "price": 4294967596})", "member price"},
      {R"({"prefsKey": "powerup_luck", "data": 1e39})", "member data"},
      {R"({"prefsKey": "powerup_luck", "currency": 4294967297})", "member currency"},
      {R"({"amount": 4294967297, "type": 0})", "member amount"},
      {R"({"amount": 5, "type": 4294967297})", "member type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto j = nlohmann::json::parse(c.text);
    std::string err;
    // The two item kinds share one table; the presence of prefsKey decides whether Powerup or
    // Reward reads the case.
    if (j.contains("prefsKey")) {
      Powerup p;
      EXPECT_FALSE(Powerup::FromJson(j, p, &err));
    } else {
      Reward r;
      EXPECT_FALSE(Reward::FromJson(j, r, &err));
    }
    EXPECT_NE(err.find(c.member), std::string::npos) << err;
  }
}

TEST(LevelJson, RefusedInputAnswersFalseWithAReasonAndLeavesTheTarget) {
  Assets::RegisterSprite("test-gem-red");
  // The text is a std::string because the last case is put together at run time; reasonPart is a
  // fragment to find in the message, not the whole message.
  struct Case {
    std::string text, reasonPart;
  };
  // The cases run from broken text through unknown sprites and wrong kinds of value to numbers out
  // of range. -2147483649 is one below the smallest int, and -1e300 fits a double but not a float.
  // The last case opens 100 arrays against a nesting limit of 64. Nested members are named by
  // their path, such as requirementList[0].amount.
  const Case cases[] = {
      {"this is not json", "not valid JSON"},
      {"[1, 2]", "not a JSON object"},
      {R"({"enabledTiles": ["test-gem-red", "no-such-sprite"]})", "no-such-sprite"},
      {R"({"requirementList": [{"type": "ghost-tile", "amount": 3}]})", "ghost-tile"},
      {R"({"timeSeconds": "ninety"})", "timeSeconds"},
      {R"({"selectionModel": 5})", "selectionModel"},
      {R"({"fixedTileIndices": [1, "two"]})", "fixedTileIndices"},
      {R"({"fieldSize": 7})", "fieldSize"},
      {R"({"timeSeconds": 1e10})", "member timeSeconds holds 10000000000.0"},
      {R"({"index": 1e92})", "member index"},
      {R"({"timeSeconds": 60.5})", "member timeSeconds"},
      {R"({"fallingDiamondChancePercent": 1e39})", "member fallingDiamondChancePercent"},
      {R"({"fieldSize": {"x": -2147483649, "y": 3}})", "member fieldSize.x"},
      {R"({"fixedTileIndices": [4294967297]})", "member fixedTileIndices holds 4294967297"},
      {R"({"requirementList": [{"type": "test-gem-red", "amount": 3000000000}]})", "member requirementList[0].amount"},
      {R"({"positionedObjects": [{"position": {"x": 0, "y": -1e300}}]})", "member positionedObjects[0].position.y"},
      {R"({"extraData": "x", "dialogs": )" + std::string(100, '[') + std::string(100, ']') + "}", "nested deeper than 64"},
  };
  for (const Case& c : cases) {
    // The target starts full, so a reader that wrote members before meeting the bad one would be
    // caught. In the enabledTiles case the first sprite is known and the second is not, yet the
    // target's own list must remain.
    Level target = FullLevel();
    std::string err;
    EXPECT_FALSE(Level::FromJson(c.text, target, &err)) << c.text;
    EXPECT_NE(err.find(c.reasonPart), std::string::npos) << c.text << " -> " << err;
    EXPECT_TRUE(target == FullLevel()) << c.text;
  }
}

// Level assets read from a folder of their own, with the real assets folder put back after.
class LevelAssetShape : public ::testing::Test {
 protected:
  // The real root is saved before it is replaced. The process id in the folder name keeps test
  // processes running at the same time from overwriting each other's levels.
  void SetUp() override {
    realRoot_ = Assets::Root();
    dir_ = std::filesystem::temp_directory_path() / ("velmora-levels-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "Levels");
    Assets::RegisterSprite("test-gem-red");
    Assets::SetRoot(dir_.string());
  }
  // The root is put back before the folder goes, so that it does not point at a deleted folder.
  // With the error code passed, a failed removal is not thrown as a filesystem error.
  void TearDown() override {
    Assets::SetRoot(realRoot_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Write(const std::string& name, Vec2Int size, std::vector<int> columns, std::vector<int> rows) {
    Level l;
    l.levelName = name;
    l.fieldSize = size;
    l.columnHeights = std::move(columns);
    l.rowWidths = std::move(rows);
    // The loader refuses a level whose enabledTiles is empty, so without this entry the cases
    // meant to load would fail for a reason unrelated to shape.
    l.enabledTiles = {Assets::GetSprite("test-gem-red")};
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the test loads it.
    std::ofstream(dir_ / "Levels" / (name + ".json")) << l.ToJsonString();
  }
  std::string realRoot_;
  std::filesystem::path dir_;
};

TEST_F(LevelAssetShape, RowWidthsThatDisagreeWithTheColumnHeightsAreRefusedNamingTheLevel) {
  struct Case {
    const char* name;
    Vec2Int size;
    std::vector<int> columns, rows;
    bool loads;
  };
  // Row r must be as wide as the number of columns taller than r. For heights {3, 2, 1, 3} that
  // gives 4, 3 and 2, which "Agreeing" lists, while "RowTooNarrow" says 1 for the last row. An
  // empty list stands for the full field size, so giving one cut-down list without the other is a
  // disagreement as well.
  const Case cases[] = {
      {"Plain", {4, 3}, {}, {}, true},
      {"Agreeing", {4, 3}, {3, 2, 1, 3}, {4, 3, 2}, true},
      {"TrailingRowsOmitted", {4, 3}, {3, 3, 2, 3}, {4, 4, 3}, true},
      {"RowTooNarrow", {4, 3}, {3, 2, 1, 3}, {4, 3, 1}, false},
      {"ColumnsOnly", {4, 3}, {3, 2, 3, 3}, {}, false},
      {"RowsOnly", {4, 3}, {}, {4, 4, 3}, false},
      {"ColumnTallerThanTheField", {2, 3}, {4, 3}, {2, 2, 2}, false},
      {"RowWiderThanTheField", {2, 3}, {}, {3, 2, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, c.size, c.columns, c.rows);
    // A new capture for each case keeps an earlier case's warning from counting for this one.
    LogCapture log;
    Level l;
    EXPECT_EQ(Level::Load(std::string("Levels/") + c.name, l), c.loads);
    bool named = false;
    for (auto& line : log.Lines()) named |= line.level == LogLevel::Warning && line.text.find(c.name) != std::string::npos;
    EXPECT_EQ(named, !c.loads);
  }
}

// The map, the level hand-off and the options all ask for the chapters: read once, so that a
// chapter's warning is written once a run, and again only for another assets folder.
TEST_F(LevelAssetShape, TheChaptersAreReadOnceForTheAssetsFolder) {
  std::filesystem::create_directories(dir_ / "Chapters");
  std::ofstream(dir_ / "Chapters" / "First.json") << R"({"startIndex": 0, "levels": ["Levels/A", "Levels/B"]})";
  std::ofstream(dir_ / "Chapters" / "Late.json") << R"({"startIndex": 5, "levels": ["Levels/C"]})";
  // Setting the root again, even to the same path, makes the next request read the chapters
  // afresh, now that the files exist.
  Assets::SetRoot(dir_.string());
  // The capture has to start before the first request below, because that is when the chapter
  // files are read and the warning is written.
  LogCapture log;
  auto warned = [&] {
    int n = 0;
    for (auto& line : log.Lines()) n += line.level == LogLevel::Warning && line.text.find("Chapters/Late") != std::string::npos;
    return n;
  };
  const size_t chapters = LevelHandOff::Chapters().size();
  const int levels = LevelHandOff::LevelCount();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(LevelHandOff::Chapters().size(), chapters);
    EXPECT_EQ(LevelHandOff::LevelCount(), levels);
    Level l;
    // First holds levels 0 and 1 and Late begins at 5, so 3 falls in the gap. The gap is also what
    // the warning about Late is for.
    EXPECT_FALSE(LevelHandOff::LoadLevel(3, l)) << "no chapter holds level 3";
  }
  EXPECT_EQ(warned(), 1);

  // Set again, the folder is read again (the chapter still leaves a gap).
  std::ofstream(dir_ / "Chapters" / "Late.json") << R"({"startIndex": 7, "levels": ["Levels/C"]})";
  Assets::SetRoot(dir_.string());
  // Two requests follow the new root but add one warning, taking the total from 1 to 2, so
  // whichever is asked first does the reading for both.
  LevelHandOff::LevelCount();
  LevelHandOff::Chapters();
  EXPECT_EQ(warned(), 2);
}

// Level data that would hang a frame or leave a level unwinnable: each refused by the loader
// with a warning naming the level and the member. A level without any of these loads.
TEST_F(LevelAssetShape, LevelsThatCannotBePlayedAreRefusedNamingTheMember) {
  for (const char* n : {"test-gem-blue", "test-gem-green", "rock"}) Assets::RegisterSprite(n);
  // The 6 by 5 field has 30 tiles with spawn numbers 1 to 30, which is why the cases below use 30
  // as the last good number and 31 as the first bad one. "ShortColumns" has heights adding up to
  // 27, so 29 is refused there although it is below 30.
  const std::string base = R"("levelName": "Case", "timeSeconds": 60, "fieldSize": {"x": 6, "y": 5},
      "enabledTiles": ["test-gem-red", "test-gem-blue"], "requirementList": [{"type": "test-gem-red", "amount": 10}])";
  struct Case {
    const char* name;
    std::string extra;  // members after the base ones (a later member replaces a base one)
    const char* problem;  // empty: the level loads
  } cases[] = {
      {"Plain", "", ""},
      {"LargestField", R"("fieldSize": {"x": 24, "y": 24})", ""},
      {"NoClock", R"("timeSeconds": 0)", ""},
      {"LastSpawnNumbers", R"("positionedTiles": [{"type": "test-gem-blue", "index": 30}], "fixedTileIndices": [30],
          "frozenTileIndices": [1], "chainedTileIndices": [30, 30, 30])", ""},
      {"RequirementOnlyPlaced", R"("positionedTiles": [{"type": "test-gem-green", "index": 2}],
          "requirementList": [{"type": "test-gem-green", "amount": 1}])", ""},
      {"Uncollectable", R"("enabledTiles": ["test-gem-red", "rock"], "requirementList": [{"type": "rock", "amount": 1}])",
       "member requirementList[0].type names \"rock\", a tile that can never be collected"},
      {"HugeField", R"("fieldSize": {"x": 100000, "y": 100000})",
       "member fieldSize.x holds 100000, not 1 to 24 columns (more than a window shows)"},
      {"TallField", R"("fieldSize": {"x": 6, "y": 300})", "member fieldSize.y holds 300, not 1 to 24 rows"},
      {"NoField", R"("fieldSize": {"x": 0, "y": 5})", "member fieldSize.x holds 0, not 1 to 24 columns"},
      {"NegativeTime", R"("timeSeconds": -1)", "member timeSeconds holds -1, below 0"},
      {"NeverDrawn", R"("requirementList": [{"type": "test-gem-blue", "amount": 3}, {"type": "test-gem-green", "amount": 3}])",
       "member requirementList[1].type names \"test-gem-green\", a tile the level never draws"},
      {"NoType", R"("requirementList": [{"amount": 3}])", "member requirementList[0].type is none"},
      {"ZeroAmount", R"("requirementList": [{"type": "test-gem-red", "amount": 0}])",
       "member requirementList[0].amount holds 0, not at least 1"},
      {"NoTiles", R"("enabledTiles": [], "requirementList": [])", "member enabledTiles is empty"},
      {"ManyCounters", R"("requirementList": [)" + [] {
         // Builds seven entries, one more than the six counters allowed, with a comma before each
         // entry except the first.
         std::string r;
         for (int i = 0; i < 7; ++i) r += std::string(i ? "," : "") + R"({"type": "test-gem-red", "amount": 1})";
         return r;
       }() + "]",
       "member requirementList holds 7 entries, more than the counters a window shows (6)"},
      {"PositionedBeyond", R"("positionedTiles": [{"type": "test-gem-blue", "index": 31}])",
       "member positionedTiles[0].index holds 31, not a spawn number of the field's 30 tiles (1 to 30)"},
      {"FixedBeyond", R"("fixedTileIndices": [3, 99])", "member fixedTileIndices[1] holds 99, not a spawn number"},
      {"FrozenZero", R"("frozenTileIndices": [0])", "member frozenTileIndices[0] holds 0, not a spawn number"},
      {"ChainedBeyond", R"("chainedTileIndices": [-4])", "member chainedTileIndices[0] holds -4, not a spawn number"},
      {"FourChains", R"("chainedTileIndices": [5, 5, 5, 5])",
       "member chainedTileIndices lists 5 4 times, more chains than a stone shows (3)"},
      {"ShortColumns", R"("columnHeights": [5, 5, 5, 5, 5, 2], "rowWidths": [6, 6, 5, 5, 5], "fixedTileIndices": [29])",
       "member fixedTileIndices[0] holds 29, not a spawn number of the field's 27 tiles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The comma is written only when extra members follow, since JSON allows none before the
    // closing brace.
    std::ofstream(dir_ / "Levels" / (std::string(c.name) + ".json"))
        << "{" << base << (c.extra.empty() ? "" : ", ") << c.extra << "}";
    LogCapture log;
    Level l;
    const bool loads = Level::Load(std::string("Levels/") + c.name, l);
    EXPECT_EQ(loads, *c.problem == '\0') << testing::PrintToString(log.Texts());
    if (*c.problem == '\0') {
      // A level that loads must leave the log empty, so a check that warns and still lets the
      // level through fails here.
      EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Texts());
      continue;
    }
    bool named = false;
    // The match is on the start of the line, so a case may leave off the end of a long message. It
    // must still begin with the asset path, the level's name and the member at fault.
    for (auto& line : log.Lines())
      named |= line.level == LogLevel::Warning &&
               line.text.starts_with("Level asset Levels/" + std::string(c.name) + " (\"Case\"): " + c.problem);
    EXPECT_TRUE(named) << testing::PrintToString(log.Texts());
  }
}

TEST(LevelAssets, EveryLevelOfTheGameLoads) {
  const auto all = Assets::LoadAllJson("Levels");
  // Without this check an empty or misplaced Levels folder would let the loop run zero times and
  // the test pass.
  ASSERT_FALSE(all.empty());
  for (const auto& [path, json] : all) {
    Level l;
    EXPECT_TRUE(Level::Load(path, l)) << path;
  }
}

}  // namespace
}  // namespace velmora
