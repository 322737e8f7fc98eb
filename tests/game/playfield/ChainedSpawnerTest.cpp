/*
 * Checks stones that hang in columns from a fixed top stone, each joined by a hinge to the one
 * below. Most tests let a spawner build the field over simulated time, while one links its stones
 * by hand to control when the rocket component is added. They then read heights, hinges and
 * selectability after a stone is collected or a rocket is launched, and follow the rebuild of a
 * field that holds no pair.
 */
#include <algorithm>
#include <map>

#include "engine/Log.h"
#include "engine/physics/HingeJoint.h"
#include "game/playfield/ChainedSpawner.h"
#include "game/playfield/ChainedStone.h"
#include "game/playfield/Fireworks.h"
#include "PlayfieldFixture.h"

namespace velmora::test {
namespace {

class ChainedSpawnerTest : public PlayfieldTest {
 protected:
  ChainedSpawner* StartSpawner(std::shared_ptr<Level> level) {
    GameObject* host = GameObject::Create("GameManager");
    auto* s = host->AddComponent<ChainedSpawner>();
    // Set before the first step, so that the spawner has its level when it starts.
    s->level = std::move(level);
    return s;
  }
  // Stones by column, top first, in creation order.
  static std::map<int, std::vector<GameObject*>> Columns(const std::vector<GameObject*>& stones) {
    std::map<int, std::vector<GameObject*>> out;
    // This relies on four stones per column, built one column after another: stone 9 gives 9 / 4 =
    // 2 and is the second from the top there.
    for (size_t i = 0; i < stones.size(); ++i) out[static_cast<int>(i / 4)].push_back(stones[i]);
    return out;
  }
  // Null covers both a missing ChainBottom child and a child without a hinge; either way nothing
  // hangs from this stone.
  static HingeJoint* BottomHinge(GameObject* stone) {
    Transform* b = stone->transform().Find("ChainBottom");
    return b ? b->gameObject()->GetComponent<HingeJoint>() : nullptr;
  }
};

TEST_F(ChainedSpawnerTest, BuildsHangingChainsWhoseTopStonesFixAtTheFieldHeight) {
  ChainedSpawner* s = StartSpawner(MakeLevel(5, 4, {"gem-red", "gem-blue", "gem-green"}));
  LogCapture log;
  StepSeconds(0.52);
  EXPECT_TRUE(log.Contains("FILLING"));
  EXPECT_FLOAT_EQ(s->matchDistance, 1.5f);
  std::vector<GameObject*> stones = Tiles();
  ASSERT_EQ(stones.size(), 20u);
  // One call for each of the five columns: the lowest stone has nothing to hold, so its bottom
  // joint goes.
  EXPECT_EQ(log.Count("RemoveJoint"), 5);
  auto columns = Columns(stones);
  for (auto& [i, chain] : columns) {
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_NEAR(chain[0]->transform().Position().x, 1.15f * static_cast<float>(i), 1e-3f);
    // Chains start above the field: 2 * 5.6 + 2 = 13.2 for the top stone, and one link of 1.35
    // less, 11.85, for the next.
    EXPECT_NEAR(chain[0]->transform().Position().y, 2 * 5.6f + 2, 0.1f);
    EXPECT_NEAR(chain[1]->transform().Position().y, 2 * 5.6f + 2 - 1.35f, 0.1f);
    for (int j = 0; j < 3; ++j) {
      HingeJoint* h = BottomHinge(chain[static_cast<size_t>(j)]);
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(h->connectedBody(), chain[static_cast<size_t>(j) + 1]->GetComponent<ChainedStone>()->chainTop());
    }
  }
  StepSeconds(5);
  for (auto& [i, chain] : columns) {
    // The exact match shows that the stone is put at 5.6, not left wherever the last physics step
    // carried it.
    EXPECT_FLOAT_EQ(chain[0]->transform().Position().y, 5.6f) << i;
    EXPECT_TRUE(HasAll(Body(chain[0])->constraints, RigidBody::FreezeAll));
    EXPECT_FALSE(Body(chain[0])->useGravity);
    // The chain hangs below it, each stone lower than the one above.
    for (int j = 1; j < 4; ++j)
      EXPECT_LT(chain[static_cast<size_t>(j)]->transform().Position().y,
                chain[static_cast<size_t>(j) - 1]->transform().Position().y - 1.0f);
    EXPECT_EQ(BottomHinge(chain[3]), nullptr);
    // With the never-fix height the second stone keeps hanging from its hinge and does not lock on
    // its way past 5.6.
    EXPECT_FLOAT_EQ(chain[1]->GetComponent<ChainedStone>()->fixAtY, ChainedStone::neverFix);
  }
}

TEST_F(ChainedSpawnerTest, CollectingAStoneDropsTheStonesBelowIt) {
  StartSpawner(MakeLevel(5, 4, {"gem-red", "gem-blue", "gem-green"}));
  StepSeconds(5);
  auto chain = Columns(Tiles())[2];
  ASSERT_EQ(chain.size(), 4u);
  Click(chain[1])->Pull();
  StepSeconds(1);
  EXPECT_FALSE(Click(chain[2])->isSelectable());
  EXPECT_FALSE(Click(chain[3])->isSelectable());
  // The last stone hung near 5.6 - 3 * 1.35 = 1.55, so a height under -0.45 means a real fall and
  // not a swing.
  EXPECT_LT(chain[3]->transform().Position().y, 5.6f - 3 * 1.35f - 2);
  EXPECT_TRUE(Body(chain[2])->useGravity);
  EXPECT_FLOAT_EQ(chain[0]->transform().Position().y, 5.6f);
  EXPECT_TRUE(Click(chain[0])->isSelectable());
}

TEST_F(ChainedSpawnerTest, LaunchedRocketOnTheTemplateCutsTheChainBelowIt) {
  // A stone whose rocket is there before its links are made, as on a template that has one.
  GameObject* top = MakeTile({0, 6, 0}, "gem-red", "ChainedStone");
  GameObject* rocket = MakeTile({0, 6 - 1.35f, 0}, "fireworks-up", "ChainedStone");
  // A stone subscribes to its rocket when the ChainedStone component is made, so the template's
  // own one is removed and a new one added after Fireworks.
  Destroy(rocket->GetComponent<ChainedStone>());
  rocket->AddComponent<Fireworks>();
  rocket->AddComponent<ChainedStone>();
  GameObject* below = MakeTile({0, 6 - 2.7f, 0}, "gem-blue", "ChainedStone");
  GameObject* drawn = MakeTile({3, 6, 0}, "gem-red", "ChainedStone");
  drawn->AddComponent<Fireworks>();  // added after the links: not subscribed
  Step();
  // Undo the rocket's random turn, so that the chain hangs straight.
  rocket->transform().SetRotation(Quat::Identity());
  top->GetComponent<ChainedStone>()->Fix();
  top->GetComponent<ChainedStone>()->ConnectBottomTo(rocket->GetComponent<ChainedStone>()->chainTop());
  rocket->GetComponent<ChainedStone>()->ConnectBottomTo(below->GetComponent<ChainedStone>()->chainTop());
  below->GetComponent<ChainedStone>()->RemoveJoint();
  StepSeconds(1);
  const float hanging = below->transform().Position().y;
  ASSERT_GT(hanging, 2.5f);

  rocket->GetComponent<Fireworks>()->Launch();
  drawn->GetComponent<Fireworks>()->Launch();
  // No step lies between the launch and this check: the hinge is cut within the call itself.
  EXPECT_EQ(BottomHinge(rocket), nullptr);
  EXPECT_NE(BottomHinge(drawn), nullptr);
  StepSeconds(0.6);
  EXPECT_LT(below->transform().Position().y, hanging - 1);
  // Unlike the stones under a collected one, this stone stays selectable as it falls.
  EXPECT_TRUE(Click(below)->isSelectable());
}

TEST_F(ChainedSpawnerTest, FieldWithoutAPairIsPushedAndRebuilt) {
  auto level = MakeLevel(2, 2, {"gem-red"});
  // Four different types on four places leave no equal pair, which is what triggers the rebuild.
  level->positionedTiles = {{S("gem-red"), 1}, {S("gem-blue"), 2}, {S("gem-green"), 3}, {S("gem-yellow"), 4}};
  ChainedSpawner* s = StartSpawner(level);
  StepSeconds(0.52);
  std::vector<Ref<GameObject>> first;
  // The rebuild may destroy the first tiles. A destroyed one reads as empty and is passed over
  // below; a surviving one must be out of play.
  for (GameObject* g : Tiles()) first.emplace_back(g);
  ASSERT_EQ(first.size(), 4u);
  // Capture starts after the first fill, so the FILLING found below belongs to the second.
  LogCapture log;
  StepSeconds(0.5);
  EXPECT_TRUE(log.Contains("No matches!"));
  EXPECT_TRUE(log.Contains("FILLING"));
  for (auto& r : first) {
    if (r) {
      EXPECT_EQ(r->tag, "Untagged");
    }
  }
  // Numbers started again at 1: the same four types in the new field.
  EXPECT_EQ(Tiles().size(), 4u);
  EXPECT_EQ(s->spawnCount, 4);
}

}  // namespace
}  // namespace velmora::test
