#include <vector>

#include "BehaviourFixture.h"
#include "game/behaviours/Shrink.h"

namespace velmora::test {
namespace {

class ShrinkTest : public BehaviourTest {
 protected:
  // Every tile the spawner draws is fairy dust.
  static Level FairyDustLevel() {
    Level l = MakeLevel();
    l.extraTiles = {{S("fairydust_1"), 100}};
    return l;
  }
  // The first fairy-dust tile of the field, once the draw has given it its behaviour.
  GameObject* FirstDust() {
    GameObject* dust = nullptr;
    StepUntil([&] {
      for (GameObject* t : Tiles())
        if (t->GetComponent<Shrink>() && Click(t)->type() == S("fairydust_1")) dust = t;
      return dust != nullptr;
    }, 5);
    return dust;
  }
  static float ScaleOf(GameObject* g) { return g->transform().LocalScale().x; }
};

TEST_F(ShrinkTest, DustShrinksFromItsDelayAndIsBlastedAtItsSmallestUnlessFrozenFirst) {
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "free");
    World::Get().Reset();
    App::InitForTests(DataDir());
    Play(FairyDustLevel());
    GameObject* tile = FirstDust();
    ASSERT_NE(tile, nullptr);
    Ref<GameObject> ref(tile);
    Step(1);  // its start
    Shrink* shrink = tile->GetComponent<Shrink>();
    const double start = shrink->startTime;
    if (frozen) Click(tile)->SetFrozen(true);
    int removed = 0;
    Click(tile)->Removed.Subscribe(&removed, [&] { ++removed; });

    StepUntilGameTime(start + 3.1);
    EXPECT_FLOAT_EQ(ScaleOf(tile), 1.0f);
    StepUntilGameTime(start + 3.14 + 3.14);
    EXPECT_NEAR(ScaleOf(tile), 0.6f, 0.02f);
    EXPECT_EQ(tile->tag, "Tile");
    StepUntilGameTime(start + 9.4);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(tile->tag, "Tile");

    while (ref && ScaleOf(tile) > 0.2f + 1e-4f && Time::time < start + 10) Step(1);
    ASSERT_TRUE(ref);
    EXPECT_GE(Time::time, start + 9.42);
    if (frozen) {
      // The first blast only thawed it; the next frame's blast sends it off.
      EXPECT_EQ(removed, 0);
      EXPECT_FALSE(Click(tile)->isFrozen);
      Step(1);
      ASSERT_TRUE(ref);
    }
    EXPECT_EQ(removed, 1);
    EXPECT_NE(tile->tag, "Tile");
    Step(10);
    if (ref) {
      EXPECT_EQ(removed, 1) << "blasted again after it left the field";
    }
  }
}

// The fifth tile of a collection stays in the field as a bomb: it must neither shrink on nor be
// blasted by the dust it once was.
TEST_F(ShrinkTest, CollectedDustNeverShrinksFurther) {
  GameManager* gm = Play(FairyDustLevel());
  ASSERT_NE(FirstDust(), nullptr);
  Step(1);
  std::vector<GameObject*> tiles = Tiles();
  ASSERT_GE(tiles.size(), 5u);
  tiles.resize(5);
  GameObject* fifth = tiles[4];
  const double start = fifth->GetComponent<Shrink>()->startTime;
  StepUntilGameTime(start + 5);
  const float scale = ScaleOf(fifth);
  EXPECT_LT(scale, 1.0f);
  int removed = 0;
  Click(fifth)->Removed.Subscribe(&removed, [&] { ++removed; });
  Ref<GameObject> ref(fifth);
  gm->CollectTiles(tiles);
  StepUntilGameTime(start + 12);
  ASSERT_TRUE(ref) << "the bomb left the field";
  EXPECT_EQ(Click(fifth)->type(), S("bomb"));
  EXPECT_EQ(fifth->tag, "Tile");
  EXPECT_FLOAT_EQ(ScaleOf(fifth), scale);
  EXPECT_EQ(removed, 0);
}

}  // namespace
}  // namespace velmora::test
