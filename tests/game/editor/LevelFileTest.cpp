// Level files: every shipped level survives save and load, and a damaged or hostile file is
// refused in the level loader's own words.
#include "game/editor/LevelFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "engine/Assets.h"
#include "engine/Files.h"
#include "game/play/LevelHandOff.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// Checks reading, writing and listing of level files against real files in the fixture's data
// folder. LevelFile::Read reports in two stages: read says that the text became a level, ok that
// the level also has no problems, and problems holds the messages for either failure.
// LevelFile::Write applies the same rules before it touches the disk, so the tests put bad files
// there with the fixture's own Write, which takes any text. Level::MemberOf then ties a message
// back to the member it concerns.
class LevelFileTest : public EngineTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = DataDir() + "/" + name;
    // Binary mode and a std::string keep each byte as given, a NUL included. The temporary stream
    // closes with the statement, so the file is complete when the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(LevelFileTest, EveryChapterLevelLoadsSavesAndLoadsAsTheSameLevel) {
  int levels = 0;
  for (const LevelHandOff::Chapter& c : LevelHandOff::Chapters())
    for (const std::string& asset : c.levels) {
      const std::string source = Assets::Root() + "/" + asset + ".json";
      LevelFile::Reading first = LevelFile::Read(source);
      ASSERT_TRUE(first.ok) << source << ": " << (first.problems.empty() ? "" : first.problems[0]);
      // One name serves all levels, so each write after the first must replace an existing file.
      const std::string saved = DataDir() + "/saved.json";
      std::vector<std::string> why;
      ASSERT_TRUE(LevelFile::Write(saved, first.level, &why)) << source << ": " << (why.empty() ? "" : why[0]);
      LevelFile::Reading again = LevelFile::Read(saved);
      ASSERT_TRUE(again.ok) << source;
      // Compared as levels, not as text, since a source file may be laid out differently from what
      // Text produces.
      EXPECT_TRUE(again.level == first.level) << source << " reads back as another level";
      // Saved again, the text stays put: a file the editor opens and saves does not churn.
      EXPECT_EQ(LevelFile::Text(again.level), *Files::ReadAll(saved)) << source;
      ++levels;
    }
  // Guards against the loops passing over an empty or shortened chapter list; it has to change
  // along with the number of chapter levels.
  EXPECT_EQ(levels, 84);
}

TEST_F(LevelFileTest, SavedTextIsTheLevelsJsonIndentedWithAClosingNewline) {
  Level l;
  l.levelName = "Two \"quoted\" words";
  l.fieldSize = {3, 2};
  l.enabledTiles = {Assets::GetSprite("gem-red")};
  const std::string text = LevelFile::Text(l);
  // The 42 characters reach one space into the second member's line, which shows the two-space
  // indent, the escaped quotes and the line break after each member.
  EXPECT_EQ(text.substr(0, 42), "{\n  \"levelName\": \"Two \\\"quoted\\\" words\",\n ");
  EXPECT_EQ(text.back(), '\n');
  // ordered_json keeps the members in the order of the text, where the plain json type would sort
  // them by name.
  EXPECT_EQ(nlohmann::ordered_json::parse(text), l.ToJson());
}

TEST_F(LevelFileTest, DamagedAndHostileFilesGiveTheLoadersReasonNeverALevel) {
  const std::string fifo = DataDir() + "/fifo.json";
  // Opening a fifo for reading normally blocks until someone writes to it, so a reader that did
  // not look at the file type first would hang here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = DataDir() + "/folder.json";
  std::filesystem::create_directory(folder);
  // Valid JSON with a name of maxBytes letters: the wrapping alone takes it past the limit, so
  // size is the only ground for refusal.
  const std::string big = Write("big.json", "{\"levelName\": \"" + std::string(LevelFile::maxBytes, 'a') + "\"}");
  // The brackets balance, so this is well-formed and can only be refused for its depth.
  const std::string deep = Write("deep.json", std::string(200, '[') + std::string(200, ']'));
  struct Case {
    std::string path;
    std::string reason;  // a part of the one message
  };
  // The NUL case passes its length, 20, because a string built from the bare literal would end at
  // the NUL and be refused as cut off instead.
  const Case cases[] = {
      {DataDir() + "/missing.json", "cannot be read"},
      {fifo, "is not a regular file"},
      {folder, "is not a regular file"},
      {big, "is larger than"},
      {deep, "nested deeper"},
      {Write("cut.json", "{\"levelName\": \"Cut"), "is not valid JSON"},
      {Write("array.json", "[1, 2]"), "the level is not a JSON object"},
      {Write("type.json", "{\"timeSeconds\": \"soon\"}"), "member timeSeconds is not a number"},
      {Write("sprite.json", "{\"enabledTiles\": [\"gem-none\"]}"), "unknown sprite 'gem-none'"},
      {Write("nul.json", std::string("{\"levelName\": \"a\0b\"}", 20)), "is not valid JSON"},
  };
  for (const Case& c : cases) {
    LevelFile::Reading r = LevelFile::Read(c.path);
    EXPECT_FALSE(r.ok) << c.path;
    // None of these became a level, so read stays false and there is a single reason. The file
    // further down is read in full and can list several.
    EXPECT_FALSE(r.read) << c.path;
    ASSERT_EQ(r.problems.size(), 1u) << c.path;
    EXPECT_NE(r.problems[0].find(c.reason), std::string::npos) << c.path << ": " << r.problems[0];
  }
  // A file that reads is refused with the loader's own list, each problem in its words.
  Level refused;
  refused.fieldSize = {3, 30};
  refused.timeSeconds = -5;
  LevelFile::Reading r = LevelFile::Read(Write("refused.json", refused.ToJsonString()));
  EXPECT_TRUE(r.read);
  EXPECT_FALSE(r.ok);
  // The complete list in the same order: reading must neither stop at the first problem nor reword
  // one.
  EXPECT_EQ(r.problems, refused.Problems());
  EXPECT_NE(std::find(r.problems.begin(), r.problems.end(), "member timeSeconds holds -5, below 0"), r.problems.end());
}

// An editor shows each of the loader's messages beside the control of the member it is about.
TEST_F(LevelFileTest, EveryProblemOfTheLoaderNamesTheMemberItIsAbout) {
  const Sprite* red = Assets::GetSprite("gem-red");
  const Sprite* rock = Assets::GetSprite("rock");
  // Has no problems of its own, so whatever a case reports comes from its one change. Its 16 cells
  // make 17 the first spawn number out of range.
  Level base;
  base.fieldSize = {4, 4};
  base.enabledTiles = {red};
  struct Case {
    const char* member;
    std::function<void(Level&)> breakIt;
  };
  const Case cases[] = {
      {"fieldSize", [](Level& l) { l.fieldSize.y = 40; }},
      {"columnHeights", [](Level& l) { l.columnHeights = {4, 9}; }},
      {"rowWidths", [](Level& l) { l.rowWidths = {4, 3}; }},
      {"timeSeconds", [](Level& l) { l.timeSeconds = -1; }},
      {"enabledTiles", [](Level& l) { l.enabledTiles.clear(); }},
      {"enabledTiles", [](Level& l) { l.enabledTiles.push_back(nullptr); }},
      {"extraTiles", [&](Level& l) { l.extraTiles.assign(Level::maxExtraTiles + 1, {red, 1}); }},
      {"positionedObjects", [](Level& l) { l.positionedObjects.resize(Level::maxPositionedObjects + 1); }},
      {"requirementList", [&](Level& l) { l.requirementList = {{rock, 0}}; }},
      {"requirementList", [&](Level& l) { l.requirementList.assign(Level::maxRequirements + 1, {red, 1}); }},
      {"positionedTiles", [&](Level& l) { l.positionedTiles = {{red, 17}}; }},
      {"fixedTileIndices", [](Level& l) { l.fixedTileIndices = {0}; }},
      {"frozenTileIndices", [](Level& l) { l.frozenTileIndices.assign(17, 1); }},
      {"chainedTileIndices", [](Level& l) { l.chainedTileIndices = {2, 2, 2, 2}; }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that damage does not add up.
    Level l = base;
    c.breakIt(l);
    const std::vector<std::string> problems = l.Problems();
    ASSERT_FALSE(problems.empty()) << c.member;
    // Each message has to name the member, not just the first, so a change that also upset another
    // member would fail here.
    for (const std::string& p : problems) EXPECT_EQ(Level::MemberOf(p), c.member) << p;
  }
  // The reader's reasons too; a reason about the whole file names none.
  for (auto [text, member] : {std::pair{"{\"timeSeconds\": \"soon\"}", "timeSeconds"},
                              std::pair{"{\"dialogs\": [{\"character\": 3}]}", "dialogs"},
                              std::pair{"{\"fieldSize\": {\"x\": 1.5}}", "fieldSize"},
                              std::pair{"[1]", ""},
                              std::pair{"{", ""}}) {
    LevelFile::Reading r = LevelFile::Parse(text);
    ASSERT_EQ(r.problems.size(), 1u) << text;
    EXPECT_EQ(Level::MemberOf(r.problems[0]), member) << r.problems[0];
  }
}

TEST_F(LevelFileTest, ALevelTheLoaderRefusesIsNotWritten) {
  Level l;
  l.fieldSize = {4, 4};
  // Two heights for a field four columns wide.
  l.columnHeights = {4, 3};
  const std::string path = DataDir() + "/never.json";
  std::vector<std::string> why;
  EXPECT_FALSE(LevelFile::Write(path, l, &why));
  EXPECT_EQ(why, l.Problems());
  // The refusal must come before the file is created, so not even an empty one is left.
  EXPECT_FALSE(Files::Exists(path));
}

TEST_F(LevelFileTest, TheLevelsFolderListsLevelFilesOnly) {
  Files::MakeDirs(LevelFile::Folder());
  // Created out of order to show that the list is sorted. The hidden .tmp name contains .json but
  // does not end in it.
  for (const char* name : {"b.json", "a.json", ".a.json.123.tmp", "notes.txt"})
    std::ofstream(LevelFile::Folder() + "/" + name) << "{}";
  // A folder with the right ending must still be left out, so the name alone does not decide.
  std::filesystem::create_directory(LevelFile::Folder() + "/c.json");
  EXPECT_EQ(LevelFile::List(), (std::vector<std::string>{LevelFile::Folder() + "/a.json", LevelFile::Folder() + "/b.json"}));
}

}  // namespace
}  // namespace velmora::test
