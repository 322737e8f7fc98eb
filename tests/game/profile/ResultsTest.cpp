/*
 * Plays level starts, wins and losses against a fresh profile and checks what they leave in its
 * coins, lives, level records and play time. Events sent through EventDispatcher reach the
 * PlayerData that MakeProfile() created, so a test makes the profile before it emits. Elapsed time
 * is moved by hand through nowSeconds between a level's start and its end.
 */
#include "engine/Files.h"
#include "game/play/EventDispatcher.h"
#include "game/profile/ProfileFixture.h"

namespace velmora::test {
namespace {

TEST_F(ProfileTest, WinsPayOnlyTheImprovement) {
  PlayerData* pd = MakeProfile();
  pd->SetCoins(500);
  EventDispatcher::EmitLevelStarted(4);
  EventDispatcher::EmitLevelFinished(4, 120, 2);
  const PlayerData::LevelData* l = pd->LevelDataFor(4);
  EXPECT_EQ(pd->coins(), 620);
  EXPECT_EQ(l->bestCoins, 120);
  EXPECT_EQ(l->stars, 2);
  EXPECT_EQ(l->winCount, 1);
  // The start takes a life and the win gives it back, so three remain; the loss test below ends
  // with two.
  EXPECT_EQ(pd->lifes(), 3);
  EXPECT_EQ(pd->BestCoinsBefore(4), 0);

  // This win is 20 coins short of the best, so it pays nothing and bestCoins stays at 120. Stars
  // are kept apart from coins and still rise from 2 to 3.
  EventDispatcher::EmitLevelStarted(4);
  EventDispatcher::EmitLevelFinished(4, 100, 3);
  l = pd->LevelDataFor(4);
  EXPECT_EQ(pd->coins(), 620);
  EXPECT_EQ(l->bestCoins, 120);
  EXPECT_EQ(l->stars, 3);
  EXPECT_EQ(l->winCount, 2);
  EXPECT_EQ(pd->BestCoinsBefore(4), 120);
  EXPECT_EQ(pd->currentLevelIndex, -1);
}

TEST_F(ProfileTest, PlayTimeOfAWinIsCappedBelowTenMinutes) {
  PlayerData* pd = MakeProfile();
  struct Case {
    // At 600 seconds the time is dropped, not cut down to 599. A clock that moved back, here by 30
    // seconds, adds nothing either.
    int seconds, added;
  } cases[] = {{599, 599}, {600, 0}, {0, 0}, {-30, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    pd->LevelStarted(1);
    // The cases share level 1 and its total keeps growing, so only the difference is compared.
    int before = pd->LevelDataFor(1)->totalPlayTime;
    nowSeconds += c.seconds;
    pd->StoreCoins(1, 10, 1);
    EXPECT_EQ(pd->LevelDataFor(1)->totalPlayTime - before, c.added);
  }
}

TEST_F(ProfileTest, ALossCountsTheWholeTimeAndKeepsTheLifeSpent) {
  PlayerData* pd = MakeProfile();
  EventDispatcher::EmitLevelStarted(2);
  // Two hours is far beyond the limit for wins, yet a loss counts it in full.
  nowSeconds += 7200;
  EventDispatcher::EmitLoseLife(2);
  const PlayerData::LevelData* l = pd->LevelDataFor(2);
  EXPECT_EQ(l->totalPlayTime, 7200);
  EXPECT_EQ(l->failedCount, 1);
  EXPECT_EQ(pd->lifes(), 2);
  EXPECT_EQ(pd->currentLevelIndex, -1);
}

TEST_F(ProfileTest, NegativeIndexesChangeNothing) {
  PlayerData* pd = MakeProfile();
  pd->StoreCoins(-1, 100, 3);
  pd->LoseLife(-1);
  pd->SeenTutorial(-1);
  pd->SeenDialog(-1);
  EXPECT_TRUE(pd->data.levels.empty());
  EXPECT_EQ(pd->coins(), 0);
  EXPECT_EQ(pd->lifes(), 3);
}

TEST_F(ProfileTest, CurrentLevelIsTheLastOneAfterAWonLevel) {
  struct Case {
    std::vector<int> best;
    int expected;
  } cases[] = {
      {{50, 0, 30, 0}, 3}, {{}, 0}, {{10, 20, 30}, 0}, {{0, 0}, 0}, {{5, 0}, 1},
  };
  PlayerData* pd = MakeProfile();
  for (const Case& c : cases) {
    pd->data.levels.clear();
    // The size is the next free index, so each call appends one record. In the first case the last
    // level with coins is 2, which gives 3 despite the gap at 1; with three won levels no record
    // follows, which gives 0.
    for (int b : c.best) pd->LevelDataFor(static_cast<int>(pd->data.levels.size()))->bestCoins = b;
    EXPECT_EQ(pd->CurrentLevel(), c.expected);
  }
}

TEST_F(ProfileTest, TotalStarsAndSeenFlags) {
  PlayerData* pd = MakeProfile();
  EXPECT_EQ(pd->TotalStars(), 0);
  pd->LevelDataFor(0)->stars = 3;
  // Asking for index 2 also makes record 1, whose zero stars leave the sum at 3 + 0 + 2 = 5.
  pd->LevelDataFor(2)->stars = 2;
  EXPECT_EQ(pd->TotalStars(), 5);
  pd->SeenTutorial(0);
  pd->SeenDialog(1);
  PlayerData::Data onDisk;
  // Nothing saves explicitly here, so the flags reach the file only because SeenTutorial and
  // SeenDialog save by themselves.
  ASSERT_TRUE(PlayerData::Decode(*Files::ReadAll(SavePath()), onDisk, nullptr));
  EXPECT_TRUE(onDisk.levels[0].tutorialShown);
  EXPECT_FALSE(onDisk.levels[0].seenWelcome);
  EXPECT_TRUE(onDisk.levels[1].seenWelcome);
}

TEST_F(ProfileTest, CurrentTimeDropsTheFraction) {
  // With 999 milliseconds, rounding to the nearest second would give 1'700'000'001.
  Clock::Set([] { return std::chrono::system_clock::time_point{} + std::chrono::milliseconds(1'700'000'000'999); });
  EXPECT_EQ(PlayerData::CurrentTime(), 1'700'000'000);
}

}  // namespace
}  // namespace velmora::test
