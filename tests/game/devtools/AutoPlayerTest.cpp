/*
 * Lets the auto player work on small hand-laid boards and checks which type it picks, how it works
 * through its list and when it sets off a bomb. The tiles are placed and stepped once before the
 * player is created, so it finds them ready. Its public state shows each decision, while the
 * TilesCollected event shows what the game made of its selections.
 */
#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/devtools/AutoPlayer.h"
#include "game/play/EventDispatcher.h"
#include "game/playfield/Bomb.h"
#include "game/play/LevelSceneFixture.h"

namespace velmora::test {
namespace {

class AutoPlay : public LevelSceneTest {
 protected:
  // The chance decides between exploding and selecting: -1 rules explosions out, and 100 makes the
  // draw succeed.
  AutoPlayer* Player(int explodeChance) {
    auto* p = GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
    p->explodeChance = explodeChance;
    return p;
  }
  std::vector<std::pair<std::string, int>> collected;
  // Call this before the player starts; collections made earlier are not recorded.
  void Record() {
    EventDispatcher::TilesCollected.Subscribe(this, [this](const std::string& n, int a) { collected.emplace_back(n, a); });
  }
};

TEST_F(AutoPlay, CollectsTheOnlyPairableTypeOneTileAtATime) {
  Bare(MakeLevel());
  GameObject* frozen = MakeTile({0, 0.5f, 0}, "gem-red");
  Click(frozen)->isFrozen = true;
  std::vector<GameObject*> reds;
  for (float x : {2.1f, 4.2f, 6.3f}) reds.push_back(MakeTile({x, 0.5f, 0}, "gem-red"));
  // A lone blue tile has no partner, which leaves red as the only choice.
  MakeTile({8.4f, 0.5f, 0}, "gem-blue");
  Step(1);
  Record();
  LogCapture log;
  AutoPlayer* p = Player(-1);  // never explodes
  Step(2);
  EXPECT_EQ(p->selection, "gem-red");
  // Four reds were laid and one is frozen, so three remain to be selected.
  EXPECT_EQ(p->selectList.size(), 3u) << "the frozen tile was offered first and is gone from the list";
  StepSeconds(0.5);
  EXPECT_TRUE(log.ContainsPrefix("Finally selecting "));
  ASSERT_EQ(collected.size(), 1u);
  EXPECT_EQ(collected[0], (std::pair<std::string, int>{"gem-red", 3}));
  EXPECT_FALSE(Click(frozen)->beingCollected);
  EXPECT_EQ(p->state, AutoPlayer::State::SelectWait);
  StepSeconds(1.1);
  EXPECT_NE(p->state, AutoPlayer::State::SelectWait) << "the next decision comes a second later";
}

TEST_F(AutoPlay, WaitsWhenNoTypeHasTwoSelectableTiles) {
  Bare(MakeLevel());
  MakeTile({0, 0.5f, 0}, "gem-red");
  MakeTile({2.1f, 0.5f, 0}, "gem-blue");
  // A chained tile does not count as selectable. That leaves one red and one blue, so no type
  // reaches two until another red is added.
  GameObject* chained = MakeTile({4.2f, 0.5f, 0}, "gem-blue");
  Click(chained)->chains = 1;
  Step(1);
  AutoPlayer* p = Player(-1);
  Step(10);
  EXPECT_EQ(p->state, AutoPlayer::State::Idle);
  MakeTile({6.3f, 0.5f, 0}, "gem-red");
  Step(3);
  EXPECT_EQ(p->selection, "gem-red") << "it goes on once a pair appears";
}

TEST_F(AutoPlay, ADestroyedFirstEntrySendsItBackToIdle_BombsGoOffWhenTheDrawSaysSo) {
  Bare(MakeLevel());
  GameObject* a = MakeTile({0, 0.5f, 0}, "gem-red");
  MakeTile({2.1f, 0.5f, 0}, "gem-red");
  Step(1);
  AutoPlayer* p = Player(-1);
  Step(1);
  ASSERT_EQ(p->state, AutoPlayer::State::Selecting);
  // The tile is destroyed while the player's list still holds it. Only one red remains afterwards,
  // so no new pair can form.
  Destroy(a);
  Step(1);
  EXPECT_EQ(p->state, AutoPlayer::State::Idle);

  GameObject* bomb = MakeTile({4.2f, 0.5f, 0}, "bomb");
  Click(bomb)->SetSelectable(false);
  Bomb* b = bomb->AddComponent<Bomb>();
  Step(1);
  // The chance is raised only now, so that the bomb's explosion can be told apart from the
  // selecting before it.
  p->explodeChance = 100;
  Step(1);
  EXPECT_EQ(p->state, AutoPlayer::State::Explode);
  EXPECT_TRUE(b->isExploding);
}

}  // namespace
}  // namespace velmora::test
