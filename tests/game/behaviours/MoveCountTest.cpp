/*
 * Checks a level whose tile collections are rationed by a move budget instead of being played
 * freely. Each case builds a level from a list of requirements, plays it and feeds collections
 * through the level controller, then compares the behaviour's step count, its label, the game
 * state and the time-outs raised. The cases often set the steps and the counters directly, so that
 * one collection is enough to reach the end of the budget. Event subscriptions are keyed by an
 * address and have to be dropped before the object they capture goes away.
 */
#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "engine/render/TextLabel.h"
#include "game/behaviours/MoveCount.h"
#include "game/dialogs/ContinueDialog.h"
#include "game/goals/RequirementCounter.h"

namespace velmora::test {
namespace {

class MoveCountTest : public BehaviourTest {
 protected:
  // The default requirements are cleared first, so the budget follows from the given pairs alone.
  static Level MovesLevel(std::vector<std::pair<const char*, int>> reqs) {
    Level l = MakeLevel();
    l.scriptClass = "MoveCount";
    l.timeSeconds = 0;
    l.requirementList.clear();
    for (auto& [type, n] : reqs) l.requirementList.push_back({S(type), n});
    return l;
  }
  static MoveCount* Moves(GameManager* gm) { return gm->GetComponent<MoveCount>(); }
  // The placeholder makes a missing label fail the text comparison instead of dereferencing null.
  static std::string Shown(MoveCount* m) { return m->countText ? m->countText->text : std::string("<none>"); }
  // Collects n fresh tiles of a type through the level controller, as a player's release does.
  static void Collect(GameManager* gm, const char* type, int n) {
    std::vector<GameObject*> tiles;
    for (int i = 0; i < n; ++i) tiles.push_back(MakeTile({1.05f * static_cast<float>(i), 6.5f, 0}, type));
    // All n tiles go in one call, so they cost a single move however many there are.
    gm->CollectTiles(tiles);
  }
  int timeOuts = 0;
  void CountTimeOuts() { EventDispatcher::TimeOut.Subscribe(this, [this] { ++timeOuts; }); }
  // Runs even when a fatal assertion leaves a test early, so the handler that captures this
  // fixture does not outlive it.
  void TearDown() override {
    EventDispatcher::TimeOut.Unsubscribe(this);
    BehaviourTest::TearDown();
  }
};

TEST_F(MoveCountTest, TheBudgetIsOneAndAHalfTimesTheRequiredTilesShownAboveTheField) {
  struct Case {
    std::vector<std::pair<const char*, int>> reqs;
    // Halves are dropped: 10 + 5 = 15 tiles give 22.5, so 22 moves, and 7 tiles give 10.5, so 10.
    int moves;
  } cases[] = {{{{"gem-red", 10}, {"gem-blue", 5}}, 22}, {{{"gem-red", 7}}, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moves);
    GameManager* gm = BareAfresh(MovesLevel(c.reqs));
    MoveCount* m = Moves(gm);
    ASSERT_NE(m, nullptr);
    Step(1);
    EXPECT_EQ(m->stepsLeft, c.moves);
    EXPECT_EQ(Shown(m), std::to_string(c.moves));
    ASSERT_TRUE(m->countText);
    // In the goal counters' row, after the last of them.
    const Vec3 at = m->countText->gameObject()->transform().Parent()->Position();
    EXPECT_EQ(at, m->counterPosition);
    ASSERT_FALSE(gm->requirementCounters.empty());
    const Vec3 last = gm->requirementCounters.back()->transform().Position();
    EXPECT_NEAR(at.x - last.x, gm->requirementSpacing.x, 1e-4f);
    EXPECT_NEAR(at.y, last.y, 1.5f);
  }
}

// One move left, and the counters as they stood before the move.
TEST_F(MoveCountTest, TheLastMoveEndsTheLevelUnlessItCompletesIt) {
  struct Case {
    const char* name;
    int redLeft, blueLeft;
    const char* type;
    int count;
    bool timeOut;
  } cases[] = {
      {"exactly the tiles still needed", 3, 0, "gem-red", 3, false},
      {"more than needed", 3, 0, "gem-red", 4, false},
      {"one short", 3, 0, "gem-red", 2, true},
      {"another type", 3, 0, "gem-blue", 3, true},
      {"two requirements still open", 3, 5, "gem-red", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager* gm = BareAfresh(MovesLevel({{"gem-red", 10}, {"gem-blue", 10}}));
    Step(1);
    // The fixture is shared by all the cases, so the count has to start from zero in each.
    timeOuts = 0;
    CountTimeOuts();
    ASSERT_EQ(gm->requirementCounters.size(), 2u);
    gm->requirementCounters[0]->remaining = c.redLeft;
    gm->requirementCounters[1]->remaining = c.blueLeft;
    // Setting a counter's remaining tiles by hand closes no requirement, so the number still open
    // is lowered here as well.
    if (c.blueLeft == 0) gm->requirementCount = 1;  // the blue one was met before
    Moves(gm)->stepsLeft = 1;
    Collect(gm, c.type, c.count);
    EXPECT_EQ(Moves(gm)->stepsLeft, 0);
    EXPECT_EQ(Shown(Moves(gm)), "0");
    EXPECT_EQ(timeOuts, c.timeOut ? 1 : 0);
    // With 3 red left, collecting 3 or 4 finishes the level on its last move; collecting 2 leaves
    // one open, so the continue dialog comes up.
    EXPECT_EQ(gm->GameState(), c.timeOut ? GameManager::State::ContinueDialog
                                         : (c.type == std::string("gem-red") ? GameManager::State::FinishDialog
                                                                             : GameManager::State::Playing));
    EventDispatcher::TimeOut.Unsubscribe(this);
  }
}

TEST_F(MoveCountTest, EveryCollectionIsAMove_AContinueGrantsTenMore_ThenOnlyTheFirstZeroEndsIt) {
  GameManager* gm = Bare(MovesLevel({{"gem-red", 30}}));
  MoveCount* m = Moves(gm);
  Step(1);
  CountTimeOuts();
  // 30 required tiles times one and a half.
  ASSERT_EQ(m->stepsLeft, 45);
  Collect(gm, "gem-blue", 2);
  Collect(gm, "gem-red", 3);
  // Two collections cost two moves, 45 to 43, although blue is not required.
  EXPECT_EQ(m->stepsLeft, 43);
  EXPECT_EQ(Shown(m), "43");

  m->stepsLeft = 1;
  // Only 3 of the 30 red tiles are in, so the requirement is still open when the steps reach zero.
  Collect(gm, "gem-blue", 2);
  EXPECT_EQ(timeOuts, 1);
  EXPECT_EQ(gm->GameState(), GameManager::State::ContinueDialog);
  ContinueDialog::ContinuePlay.Raise();
  EventDispatcher::EmitGameResumed();
  EXPECT_EQ(gm->GameState(), GameManager::State::Playing);
  EXPECT_EQ(m->stepsLeft, 10);
  EXPECT_EQ(Shown(m), "10");

  std::vector<int> lost;
  // The handler writes to a local vector, so it is unsubscribed before the test returns.
  EventDispatcher::LoseLife.Subscribe(&lost, [&](int i) { lost.push_back(i); });
  m->stepsLeft = 1;
  Collect(gm, "gem-blue", 2);
  EXPECT_EQ(timeOuts, 2);
  EXPECT_EQ(lost, std::vector<int>{3}) << "the second time-out loses the level";
  EventDispatcher::LoseLife.Unsubscribe(&lost);
  Collect(gm, "gem-blue", 2);
  // The count goes on from 0 to -1.
  EXPECT_EQ(m->stepsLeft, -1);
  EXPECT_EQ(timeOuts, 2) << "below zero ends nothing more";
}

}  // namespace
}  // namespace velmora::test
