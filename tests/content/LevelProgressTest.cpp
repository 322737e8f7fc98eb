#include <cstdio>
#include <filesystem>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "game/profile/PlayerData.h"
#include "support/EngineFixture.h"
#include "support/Process.h"

namespace velmora::test {
namespace {

using LevelProgress = EngineTest;

// The game itself plays a level to its end; what it saved is read back from the save file.
TEST_F(LevelProgress, AWonLevelIsInTheSaveFileWithItsStarsAndCoins) {
  const std::string data = DataDir() + "/game";
  ChildProcess game({"--headless", "--level", "2", "--autoplay", "--seed", "1", "--data-dir", data, "--seconds", "1500"},
                    DataDir());
  ASSERT_TRUE(game.Started());
  const ChildProcess::Result r = game.Wait(600);
  ASSERT_FALSE(r.timedOut);
  ASSERT_TRUE(r.exited);
  // Only the tail of a long output is printed: 5000 characters start at 3000, while 2000 or fewer
  // start at 0.
  ASSERT_EQ(r.code, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
  std::smatch won;
  ASSERT_TRUE(std::regex_search(r.err, won, std::regex("Level 2 won with (\\d) stars and (\\d+) coins")))
      << "the automatic player did not win level 2 with seed 1";
  const int stars = std::stoi(won[1]), coins = std::stoi(won[2]);

  PlayerData::Data saved;
  std::string why;
  ASSERT_TRUE(PlayerData::Decode(ChildProcess::ReadFile(data + "/" + PlayerData::saveFileName), saved, &why)) << why;
  // The record is searched by its index field, not by its position in the list.
  const PlayerData::LevelData* record = nullptr;
  for (const auto& l : saved.levels)
    if (l.index == 2) record = &l;
  ASSERT_NE(record, nullptr) << "no record of level 2";
  EXPECT_EQ(record->winCount, 1);
  EXPECT_EQ(record->failedCount, 0);
  EXPECT_EQ(record->stars, stars);
  EXPECT_EQ(record->bestCoins, coins);
  EXPECT_GT(record->lastStartedTime, 0);
  EXPECT_GE(saved.coins, coins) << "the improvement over the best result is paid";
  EXPECT_EQ(saved.lifes, saved.maxLifes) << "a won level gives its life back";
}

// The whole game as the automatic player goes through it, from a profile with the first `won`
// levels won (three stars each): the game's output once it has run for `seconds`.
ChildProcess::Result PlayOnFrom(const std::string& dir, int won, int seconds) {
  const std::string data = dir + "/game";
  std::filesystem::create_directories(data);
  PlayerData::Data profile;
  profile.age = 30;
  profile.coins = 500;
  for (int i = 0; i < won; ++i) {
    PlayerData::LevelData l;
    l.index = i;
    l.bestCoins = 120;
    l.stars = 3;
    l.winCount = 1;
    profile.levels.push_back(l);
  }
  EXPECT_TRUE(Files::WriteAtomic(data + "/" + PlayerData::saveFileName, PlayerData::Encode(profile)));
  ChildProcess game({"--headless", "--autoplay", "--seed", "1", "--data-dir", data, "--seconds", std::to_string(seconds)}, dir);
  EXPECT_TRUE(game.Started());
  return game.Wait(600);
}

std::string Tail(const std::string& s) { return s.substr(s.size() > 3000 ? s.size() - 3000 : 0); }

// With the first two chapters won, the map must open on the third and its first level be
// played, not a won one.
TEST_F(LevelProgress, AfterTwoChaptersWonTheWholeGameGoesOnIntoTheThird) {
  const ChildProcess::Result r = PlayOnFrom(DataDir(), 56, 90);
  ASSERT_FALSE(r.timedOut);
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.code, 0) << Tail(r.err);
  EXPECT_NE(r.err.find("Level to focus on: 56"), std::string::npos);
  EXPECT_NE(r.err.find("Starting level 56\n"), std::string::npos) << "level 56 never started: " << Tail(r.err);
  std::smatch started;
  ASSERT_TRUE(std::regex_search(r.err, started, std::regex("Starting level (\\d+)")));
  EXPECT_EQ(started[1], "56") << "a won level was played first";
}

// From a fresh profile, through the first start's title layer and age question, until chapter
// three's first level is won: the levels start in their order, and a won one is never played
// again (a lost one may be, at once).
TEST_F(LevelProgress, AFreshProfilePlaysEveryLevelInOrderIntoTheThirdChapter) {
  const std::string data = DataDir() + "/game";
  ChildProcess game({"--headless", "--autoplay", "--until-won", "56", "--seed", "1", "--no-replay", "--data-dir", data,
                     "--seconds", "100000"},
                    DataDir());
  ASSERT_TRUE(game.Started());
  const ChildProcess::Result r = game.Wait(280);
  ASSERT_FALSE(r.timedOut) << Tail(r.err);
  ASSERT_TRUE(r.exited) << "signal " << r.signal << ": " << Tail(r.err);
  ASSERT_EQ(r.code, 0) << Tail(r.err);

  std::vector<int> started;
  std::istringstream lines(r.err);
  const std::string mark = "Starting level ";
  for (std::string line; std::getline(lines, line);)
    if (const size_t at = line.find(mark); at != std::string::npos) {
      const int level = std::stoi(line.substr(at + mark.size()));
      if (started.empty() || started.back() != level) started.push_back(level);
    }
  std::vector<int> inOrder(57);
  std::iota(inOrder.begin(), inOrder.end(), 0);
  EXPECT_EQ(started, inOrder) << Tail(r.err);
  EXPECT_NE(r.err.find("levels 1 to 57 won"), std::string::npos) << Tail(r.err);
}

// Every level won: the player goes on replaying on the map of the last chapter.
TEST_F(LevelProgress, AGameWonToItsEndPlaysOnFromTheLastChapter) {
  const ChildProcess::Result r = PlayOnFrom(DataDir(), 84, 60);
  ASSERT_FALSE(r.timedOut);
  ASSERT_TRUE(r.exited) << "signal " << r.signal << ": " << Tail(r.err);
  ASSERT_EQ(r.code, 0) << Tail(r.err);
  EXPECT_NE(r.err.find("levels 1 to 84 won"), std::string::npos) << Tail(r.err);
  EXPECT_NE(r.err.find("Selected chapter index: 2"), std::string::npos);
  EXPECT_NE(r.err.find("Autoplay: choosing level "), std::string::npos) << Tail(r.err);
}

}  // namespace
}  // namespace velmora::test
