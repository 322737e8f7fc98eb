/*
 * Tests how PlayerData loses and recharges lives, with time driven by the fixture's nowSeconds
 * instead of a real clock. A test moves nowSeconds and steps frames, and each frame can give back
 * one life for a full hour since lastLiveEvent. That field holds the start of the running period,
 * and 0 means that no recharge runs. The fixture records each LifesChanged value, so the tests
 * check the announcements as well as the counts.
 */
#include <vector>

#include "game/profile/ProfileFixture.h"

namespace velmora::test {
namespace {

class LivesTest : public ProfileTest {
 protected:
  PlayerData* pd = nullptr;
  std::vector<int> events;
  void SetUp() override {
    ProfileTest::SetUp();
    pd = MakeProfile();
    // Subscribed after the profile was made, so the count announced at its start is not in the
    // list.
    pd->LifesChanged.Subscribe(this, [this](int v) { events.push_back(v); });
  }
};

TEST_F(LivesTest, OneLifeComesBackOnTheHour) {
  long long t = nowSeconds;
  pd->LevelStarted(0);
  EXPECT_EQ(pd->lifes(), 2);
  EXPECT_EQ(pd->data.lastLiveEvent, t);
  // One second short of the hour nothing comes back, however many frames run.
  nowSeconds = t + 3599;
  Step(3);
  EXPECT_EQ(pd->lifes(), 2);
  EXPECT_FLOAT_EQ(pd->NextLifeIn(), 1);
  nowSeconds = t + 3600;
  Step();
  EXPECT_EQ(pd->lifes(), 3);
  EXPECT_EQ(pd->data.lastLiveEvent, 0);
  EXPECT_FLOAT_EQ(pd->NextLifeIn(), 0);
  EXPECT_EQ(events, (std::vector<int>{2, 3}));
}

TEST_F(LivesTest, MissedLivesComeBackOnePerFrame) {
  long long t = nowSeconds;
  pd->SetLifes(1);
  ASSERT_EQ(pd->data.lastLiveEvent, t);
  // Three hours and ten minutes have passed, yet each frame returns one life. The second one
  // reaches the maximum of 3, which ends the recharge and leaves the third hour unused.
  nowSeconds = t + 3 * 3600 + 600;
  Step();
  EXPECT_EQ(pd->lifes(), 2);
  EXPECT_EQ(pd->data.lastLiveEvent, t + 3600);
  Step();
  EXPECT_EQ(pd->lifes(), 3);
  EXPECT_EQ(pd->data.lastLiveEvent, 0);
  EXPECT_FLOAT_EQ(pd->NextLifeIn(), 0);
  Step(5);
  EXPECT_EQ(events, (std::vector<int>{1, 2, 3}));
}

TEST_F(LivesTest, PartialCatchUpKeepsThePeriodPhase) {
  long long t = nowSeconds;
  pd->SetLifes(1);
  // An hour and a half pays one life and moves the start to t + 3600, not to now. The half hour
  // already waited still counts, so 1800 seconds remain.
  nowSeconds = t + 5400;
  Step(3);
  EXPECT_EQ(pd->lifes(), 2);
  EXPECT_EQ(pd->data.lastLiveEvent, t + 3600);
  EXPECT_FLOAT_EQ(pd->NextLifeIn(), 1800);
}

TEST_F(LivesTest, SetterClampsAndStopsOrStartsTheRecharge) {
  struct Case {
    int from, set, stored;
    bool recharging;
  } cases[] = {
      {3, 7, 3, false}, {3, -5, 0, true}, {1, 3, 3, false}, {3, 2, 2, true}, {0, 99, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.set);
    pd->data.lifes = c.from;
    // 123 is just a nonzero mark for a recharge that is already running. A full count starts with
    // 0.
    pd->data.lastLiveEvent = c.from < 3 ? 123 : 0;
    pd->SetLifes(c.set);
    EXPECT_EQ(pd->lifes(), c.stored);
    EXPECT_EQ(pd->data.lastLiveEvent != 0, c.recharging);
  }
}

TEST_F(LivesTest, RunningRechargeKeepsItsStart) {
  pd->SetLifes(2);
  long long start = pd->data.lastLiveEvent;
  nowSeconds += 100;
  pd->SetLifes(1);
  // Losing another life 100 seconds later must not restart the hour, or the player would wait
  // longer for the first one.
  EXPECT_EQ(pd->data.lastLiveEvent, start);
}

TEST_F(LivesTest, UnchangedValueRaisesNothing) {
  events.clear();
  pd->SetLifes(3);
  EXPECT_TRUE(events.empty());
  pd->data.lifes = 1;  // below the maximum with no recharge running
  pd->SetLifes(1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(pd->data.lastLiveEvent, 0);
}

TEST_F(LivesTest, InfiniteLivesStayInfinite) {
  pd->data.lifes = pd->data.maxLifes = -1;
  events.clear();
  pd->SetLifes(5);
  EXPECT_EQ(pd->lifes(), -1);
  pd->LevelStarted(0);
  pd->StoreCoins(0, 10, 1);
  pd->LevelStarted(1);
  pd->LoseLife(1);
  EXPECT_EQ(pd->lifes(), -1);
  EXPECT_EQ(pd->data.lastLiveEvent, 0);
  // Without this check the loop below would pass on an empty list. Changes are still announced for
  // infinite lives, but with -1.
  ASSERT_FALSE(events.empty());
  for (int v : events) EXPECT_EQ(v, -1);
}

TEST_F(LivesTest, StartRaisesTheLoadedCountsInOrder) {
  // The fixture's profile has already started and announced its counts. A new one allows
  // subscribing between AddComponent and the first step, which raises them.
  DestroyProfile(pd);
  std::vector<std::string> order;
  GameObject* go = GameObject::Create("PlayerData");
  PlayerData* p = go->AddComponent<PlayerData>();
  p->DiamondsChanged.Subscribe(this, [&](int) { order.push_back("diamonds"); });
  p->CoinsChanged.Subscribe(this, [&](int) { order.push_back("coins"); });
  p->LifesChanged.Subscribe(this, [&](int v) { order.push_back("lifes " + std::to_string(v)); });
  Step();
  EXPECT_EQ(order, (std::vector<std::string>{"diamonds", "coins", "lifes 3"}));
}

}  // namespace
}  // namespace velmora::test
