#include <cstdio>
#include <regex>
#include <string>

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
  ASSERT_EQ(r.code, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
  std::smatch won;
  ASSERT_TRUE(std::regex_search(r.err, won, std::regex("Level 2 won with (\\d) stars and (\\d+) coins")))
      << "the automatic player did not win level 2 with seed 1";
  const int stars = std::stoi(won[1]), coins = std::stoi(won[2]);

  PlayerData::Data saved;
  std::string why;
  ASSERT_TRUE(PlayerData::Decode(ChildProcess::ReadFile(data + "/" + PlayerData::saveFileName), saved, &why)) << why;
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

// The whole game as the automatic player goes through it: from a profile with the first two
// chapters won, the map must open on the third and its first level be played, not a won one.
TEST_F(LevelProgress, AfterTwoChaptersWonTheWholeGameGoesOnIntoTheThird) {
  const std::string data = DataDir() + "/game";
  ASSERT_EQ(std::system(("mkdir -p '" + data + "'").c_str()), 0);
  PlayerData::Data profile;
  profile.age = 30;
  profile.coins = 500;
  for (int i = 0; i < 56; ++i) {
    PlayerData::LevelData l;
    l.index = i;
    l.bestCoins = 120;
    l.stars = 3;
    l.winCount = 1;
    profile.levels.push_back(l);
  }
  std::FILE* f = std::fopen((data + "/" + PlayerData::saveFileName).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string bytes = PlayerData::Encode(profile);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);

  ChildProcess game({"--headless", "--autoplay", "--seed", "1", "--data-dir", data, "--seconds", "90"}, DataDir());
  ASSERT_TRUE(game.Started());
  const ChildProcess::Result r = game.Wait(600);
  ASSERT_FALSE(r.timedOut);
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.code, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
  EXPECT_NE(r.err.find("Level to focus on: 56"), std::string::npos);
  EXPECT_NE(r.err.find("Starting level 56\n"), std::string::npos) << "level 56 never started: " << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
  std::smatch started;
  ASSERT_TRUE(std::regex_search(r.err, started, std::regex("Starting level (\\d+)")));
  EXPECT_EQ(started[1], "56") << "a won level was played first";
}

}  // namespace
}  // namespace velmora::test
