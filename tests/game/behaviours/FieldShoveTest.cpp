// The behaviours that act on a part of the field: a frozen column, a shoved row and the tiles a
// shove sends out of the field.
#include <cmath>
#include <set>
#include <vector>

#include "BehaviourFixture.h"
#include "engine/Log.h"
#include "game/behaviours/FreezeColumn.h"
#include "game/behaviours/PushOutlier.h"
#include "game/behaviours/RowShift.h"

namespace velmora::test {
namespace {

using FieldShove = BehaviourTest;

int ColumnOf(GameObject* t) { return static_cast<int>(std::lround(t->transform().Position().x / 1.05f)); }

TEST_F(FieldShove, FreezeLandsOnAWholeColumnAndOnlyOnIt) {
  Level l = BehaviourLevel("FreezeColumn");
  auto* freeze = PlayBehaviour<FreezeColumn>(l);
  ASSERT_NE(freeze, nullptr);
  EXPECT_EQ(freeze->rows, 9);
  EXPECT_EQ(freeze->cols, 7);
  // The first freeze is 4 to 16 s after the start.
  EXPECT_GE(freeze->nextFreeze - freeze->lastFreeze, 4.0f);
  EXPECT_LE(freeze->nextFreeze - freeze->lastFreeze, 16.0f);
  ASSERT_TRUE(StepUntil([&] { return FieldAtRest(l); }, 3.5));
  ASSERT_LT(Time::time, freeze->nextFreeze);

  for (GameObject* t : Tiles()) ASSERT_FALSE(Click(t)->isFrozen);
  int thawed = 0;
  ClickHandler::Unfreeze.Subscribe(&thawed, [&] { ++thawed; });
  LogCapture log;
  StepUntilGameTime(freeze->nextFreeze);
  Step(1);

  std::set<int> columns;
  int frozen = 0;
  for (GameObject* t : Tiles())
    if (Click(t)->isFrozen) {
      columns.insert(ColumnOf(t));
      ++frozen;
    }
  ASSERT_EQ(columns.size(), 1u) << "one column";
  const int c = *columns.begin();
  for (GameObject* t : Tiles())
    if (ColumnOf(t) == c) {
      EXPECT_TRUE(Click(t)->isFrozen) << "the whole column";
    }
  EXPECT_EQ(frozen, 9);
  EXPECT_EQ(thawed, 9) << "the thaw is raised before each frost";
  int lines = 0;
  for (const auto& text : log.Texts()) lines += text.starts_with("Freezing: ");
  EXPECT_EQ(lines, 9);
  EXPECT_TRUE(log.ContainsPrefix("Next freeze: "));
  ClickHandler::Unfreeze.Unsubscribe(&thawed);
}

// A one-row field always shoves row 0, so the cases see the shove they set up.
class RowShiftTest : public BehaviourTest {
 protected:
  static Level OneRow() {
    Level l = BehaviourLevel("RowShift", 5, 1);
    return l;
  }
  RowShift* Shift(GameManager* gm) { return gm->GetComponent<RowShift>(); }
  static bool XLocked(GameObject* t) {
    return HasAll(t->GetComponent<RigidBody>()->constraints, RigidBody::FreezePositionX);
  }
};

TEST_F(RowShiftTest, ARowAtRestIsShovedEachLockToggledAndTheNextTryScheduled) {
  GameManager* gm = BareAfresh(OneRow());
  RowShift* shift = Shift(gm);
  ASSERT_NE(shift, nullptr);
  shift->nextShiftTime = 1e9f;  // held back until the row lies still
  std::vector<GameObject*> row = Row(5, "gem-blue");
  ASSERT_TRUE(StepUntil([&] {
    for (GameObject* t : row)
      if (t->GetComponent<RigidBody>()->velocity().SqrLength() > 1e-4f || t->transform().Position().y > 0.51f)
        return false;
    return true;
  }, 3));
  // One tile was shoved before: it slides freely and is locked again by this shove.
  row[2]->GetComponent<RigidBody>()->constraints &= ~RigidBody::FreezePositionX;

  LogCapture log;
  const double now = Time::time;
  shift->nextShiftTime = static_cast<float>(now);
  StepUntil([&] { return log.Contains("RowShift: any moving: False"); }, 1);
  EXPECT_TRUE(log.Contains("RowShift: checking shift"));
  EXPECT_TRUE(log.Contains("RowShift: bodies to shift: 5"));
  for (size_t i = 0; i < row.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(XLocked(row[i]), i == 2);
    EXPECT_NE(row[i]->GetComponent<PushOutlier>(), nullptr);
  }
  EXPECT_GE(shift->nextShiftTime, now + 1 - 0.03);
  EXPECT_LE(shift->nextShiftTime, now + 4 + 0.03);

  // The free tiles slide toward +x, the locked one stays in its column, and the last tile is
  // pushed out once it is past the field's edge.
  const float lockedX = row[2]->transform().Position().x;
  const float freeX = row[3]->transform().Position().x;
  shift->nextShiftTime = 1e9f;
  Ref<GameObject> last(row[4]);
  EXPECT_TRUE(StepUntil([&] { return !last || last->tag != "Tile"; }, 3));
  EXPECT_GT(row[3]->transform().Position().x, freeX + 0.2f);
  EXPECT_NEAR(row[2]->transform().Position().x, lockedX, 1e-3f);
}

TEST_F(RowShiftTest, ARowWithAMovingBodyIsLeftAlone) {
  GameManager* gm = BareAfresh(OneRow());
  RowShift* shift = Shift(gm);
  shift->nextShiftTime = 1e9f;
  std::vector<GameObject*> row = Row(5, "gem-blue");
  ASSERT_TRUE(StepUntil([&] { return row[4]->transform().Position().y <= 0.51f; }, 3));
  Step(30);
  // 0.6 units per second: squared 0.36, above the limit of 0.1.
  row[3]->GetComponent<RigidBody>()->SetVelocity({0, 0.6f, 0});
  LogCapture log;
  const double now = Time::time;
  shift->nextShiftTime = static_cast<float>(now);
  ASSERT_TRUE(StepUntil([&] { return log.Contains("RowShift: any moving: True"); }, 1));
  EXPECT_FALSE(log.ContainsPrefix("RowShift: bodies to shift"));
  for (GameObject* t : row) {
    EXPECT_TRUE(XLocked(t));
    EXPECT_EQ(t->GetComponent<PushOutlier>(), nullptr);
  }
  EXPECT_GE(shift->nextShiftTime, now + 1 - 0.03);
}

TEST_F(FieldShove, AShovedTileOutsideTheFieldIsPushedOutAndOneInsideIsNot) {
  Level l = MakeLevel();  // 5 wide: the field ends at x = 5.25
  Bare(l);
  GameObject* inside = MakeTile({5.2f, 0.5f, 0}, "gem-red");
  GameObject* right = MakeTile({5.4f, 3, 0}, "gem-red");
  GameObject* left = MakeTile({-1.2f, 0.5f, 0}, "gem-red");
  int removed = 0;
  for (GameObject* t : {inside, right, left}) {
    EXPECT_FLOAT_EQ(t->AddComponent<PushOutlier>()->rightLimit, 5.25f);
    Click(t)->Removed.Subscribe(&removed, [&] { ++removed; });
  }
  Step(1);
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(inside->tag, "Tile");
  EXPECT_NE(right->tag, "Tile");
  EXPECT_NE(left->tag, "Tile");
}

}  // namespace
}  // namespace velmora::test
