/*
 * Runs the game as a child process until a level is won, then compares the result line on its
 * standard error with the record in the save file it left behind. The two are independent
 * witnesses of the same win: the line supplies the expected stars and coins, and
 * PlayerData::Decode supplies the stored ones.
 */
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

}  // namespace
}  // namespace velmora::test
