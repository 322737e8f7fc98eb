// The player's own levels: listed from the levels folder, played through the real level scene
// off the profile, their results kept in a file of their own.
#include "game/editor/OwnLevels.h"

#include <fstream>

#include "engine/Files.h"
#include "game/editor/LevelFile.h"
#include "game/play/EventDispatcher.h"
#include "game/play/LevelHandOff.h"
#include "game/play/LevelSceneFixture.h"

namespace velmora::test {
namespace {

using State = GameManager::State;

class OwnLevelsTest : public LevelSceneTest {
 protected:
  void SetUp() override {
    LevelSceneTest::SetUp();
    Files::MakeDirs(LevelFile::Folder());
  }
  void TearDown() override {
    // The hand-off's run is static and outlives the scene, so it is emptied here; otherwise the
    // next test would begin with this one's run still set.
    LevelHandOff::run = {};
    LevelSceneTest::TearDown();
  }
  std::string Save(const std::string& name, const Level& l) {
    const std::string path = LevelFile::Folder() + "/" + name;
    EXPECT_TRUE(LevelFile::Write(path, l));
    return path;
  }
};

TEST_F(OwnLevelsTest, AWinAndALossAreKeptApartFromTheProfile) {
  PlayerData* pd = Profile();
  // The map the level comes back to, as it stands before any own level is played.
  SceneManager::LoadSceneImmediate("LevelSelect");
  // The map gets two steps to start before the snapshots are taken, so that whatever it writes on
  // opening is not mistaken for a change made by an own level.
  Step(2);
  const PlayerData::Data before = pd->data;
  const std::string prefsBefore = Prefs::GetString("currentlevelindex", "none");
  Level l = MakeLevel();
  l.levelName = "Mine";
  const std::string file = Save("mine.json", l);
  for (bool win : {true, true, false}) {
    SCOPED_TRACE(win ? "won" : "lost");
    ASSERT_EQ(OwnLevels::Play(file), "GamePlay");
    Step(2);
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->GameState(), State::Playing);
    if (win) {
      for (auto& r : gm->level->requirementList) EventDispatcher::EmitRequirementFulfilled(r.type);
    } else {
      EventDispatcher::EmitTimeOut();
    }
    // A win and a loss both wait on a dialog. This event stands for its closing and starts the way
    // back, which the two steps carry out.
    EventDispatcher::EmitGameResumed();
    Step(2);
    EXPECT_EQ(SceneManager::ActiveScene(), "LevelSelect");
  }
  const OwnLevels::Result r = OwnLevels::ResultOf(file);
  EXPECT_EQ(r.wins, 2);
  EXPECT_EQ(r.losses, 1);
  EXPECT_GE(r.bestStars, 1);
  EXPECT_TRUE(pd->data == before) << "the profile changed";
  EXPECT_EQ(Prefs::GetString("currentlevelindex", "none"), prefsBefore);
  // Kept by file name: another level of the folder has none.
  EXPECT_EQ(OwnLevels::ResultOf(LevelFile::Folder() + "/other.json"), OwnLevels::Result{});
}

TEST_F(OwnLevelsTest, TheListNamesEachFileAndWhyOneCannotBePlayed) {
  Level l = MakeLevel();
  l.levelName = "Hill";
  Save("b-hill.json", l);
  Level unnamed = MakeLevel();
  unnamed.levelName.clear();
  Save("a-plain.json", unnamed);
  // Written directly, since this level must reach the disk with a time the loader refuses. The
  // unnamed stream closes at the end of the statement, so the file is complete before List reads
  // it.
  std::ofstream(LevelFile::Folder() + "/c-broken.json") << R"({"timeSeconds": -3, "fieldSize": {"x": 4, "y": 4}})";
  OwnLevels::Record(LevelFile::Folder() + "/b-hill.json", true, 3);
  const auto list = OwnLevels::List();
  ASSERT_EQ(list.size(), 3u);
  // Saved after b-hill.json but listed first, by file name. With an empty level name the entry
  // shows the file's name without its extension.
  EXPECT_EQ(list[0].name, "a-plain");
  EXPECT_EQ(list[1].name, "Hill");
  EXPECT_EQ(list[1].result, (OwnLevels::Result{1, 0, 3}));
  EXPECT_TRUE(list[0].problem.empty());
  EXPECT_EQ(list[2].problem, "member timeSeconds holds -3, below 0");
  LogCapture log;
  EXPECT_EQ(OwnLevels::Play(list[2].file), "");
  EXPECT_TRUE(log.ContainsPrefix("Own level " + list[2].file + " cannot be played: member timeSeconds"));
}

TEST_F(OwnLevelsTest, ADamagedResultsFileGivesNoResultOutOfBounds) {
  const std::string file = LevelFile::Folder() + "/x.json";
  // The texts go from cut-off JSON to a sound structure with wrong values: "many" wins count as 0
  // and 99 stars come back as 3 at most. Each stream replaces the file, so the last text remains
  // after the loop.
  for (const char* text : {"{", "[]", R"({"levels": 4})", R"({"levels": {"x.json": {"wins": "many", "bestStars": 99}}})"}) {
    SCOPED_TRACE(text);
    std::ofstream(OwnLevels::ResultsPath()) << text;
    const OwnLevels::Result r = OwnLevels::ResultOf(file);
    EXPECT_EQ(r.wins, 0);
    EXPECT_LE(r.bestStars, 3);
  }
  OwnLevels::Record(file, true, 2);
  // Record builds on that last damaged text: wins go from 0 to 1, while the stored 99 stars, cut
  // to 3, stay the best against the new 2.
  EXPECT_EQ(OwnLevels::ResultOf(file), (OwnLevels::Result{1, 0, 3}));
}

}  // namespace
}  // namespace velmora::test
