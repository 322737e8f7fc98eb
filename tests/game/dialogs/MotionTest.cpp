/*
 * Compares the same collection with full and with reduced motion: effects must shrink, while
 * coins, counts and bombs stay equal. Collect plays one run from a fresh level with a fixed random
 * seed and returns what it measured as an Outcome, so a test can set two runs side by side. The
 * last test covers how the setting itself is stored and read back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/render/ParticleEffect.h"
#include "game/dialogs/Motion.h"
#include "game/goals/RequirementCounter.h"
#include "game/play/EventDispatcher.h"
#include "game/play/LevelSceneFixture.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/FlyToUI.h"

namespace velmora::test {
namespace {

// The first four figures belong to the game's rules and must match between runs; the turn and the
// particle counts are mere show and may differ.
struct Outcome {
  int coins = 0;       // arrived at the coin display
  int remaining = -1;  // on the requirement counter
  int bombs = 0;
  int explosions = 0;
  float coinTurn = 0;  // a flying coin's turn in one frame
  int blastParticles = 0;
  int sparkParticles = 0;  // of a selected stone's sparks, a frame after selecting
};

class LessMotion : public LevelSceneTest {
 protected:
  Outcome Collect(bool reduced);
};

// A collection of six, its flying coins and a bomb going off, the same seed each time.
Outcome LessMotion::Collect(bool reduced) {
  Outcome o;
  Level l = MakeLevel();
  l.requirementList = {{S("gem-blue"), 10}};
  GameManager* gm = BareAfresh(l);
  Motion::SetReduced(reduced);
  // Seeding after the level is built gives both runs the same draws from here on.
  Random::Seed(5);
  std::vector<GameObject*> tiles = Row(6, "gem-blue");
  GameObject* other = MakeTile({0, 1.6f, 0}, "gem-red");
  Step(1);
  EventDispatcher::ReceivedCoins.Subscribe(&o, [&o](int n) { o.coins += n; });
  Bomb::Explosion.Subscribe(&o, [&o] { ++o.explosions; });

  Click(other)->Select();
  Step(1);
  // Without the effect the count stays 0, which the test rejects for the full run.
  if (Transform* fx = other->transform().Find("SelectionEffect"))
    o.sparkParticles = fx->gameObject()->GetComponent<ParticleEffect>()->particleCount();

  gm->CollectTiles(tiles);
  // Any flying coin will do, so the last one found is kept. Its turn is measured over a single
  // frame, after one frame of flight.
  GameObject* coin = nullptr;
  for (GameObject* g : GameObject::AllObjects())
    if (!g->Destroyed() && g->GetComponent<FlyToUI>() && g->name == "Coin") coin = g;
  if (coin) {
    Step(1);
    const Quat before = coin->transform().Rotation();
    Step(1);
    o.coinTurn = Quat::Angle(before, coin->transform().Rotation());
  }
  EXPECT_TRUE(StepUntil([&] {
    for (GameObject* g : GameObject::AllObjects())
      if (!g->Destroyed() && g->name == "Coin") return false;
    // The run is settled when no coin is left and the last stone has become a bomb. Six stones
    // give two bombs, here the ones at positions 4 and 5.
    return tiles[5]->GetComponent<Bomb>() != nullptr;
  })) << "the coins never arrived or the bombs never came";
  for (GameObject* g : tiles)
    if (g && !g->Destroyed() && g->GetComponent<Bomb>()) ++o.bombs;
  // Six of the ten required stones are collected, which leaves 4; -1 marks a level without a
  // counter.
  o.remaining = gm->requirementCounters.empty() ? -1 : gm->requirementCounters[0]->GetRemaining();

  Bomb* bomb = tiles[4]->GetComponent<Bomb>();
  bomb->Explode(0);
  auto* blast = bomb->explosion->GetComponent<ParticleEffect>();
  // The blast may start some frames after the call, so its particles are counted once it is
  // playing.
  EXPECT_TRUE(StepUntil([&] { return blast->isPlaying(); }, 2));
  o.blastParticles = blast->particleCount();
  // The listeners are registered under the address of a local variable and write to it, so they
  // must go before the function returns.
  EventDispatcher::ReceivedCoins.Unsubscribe(&o);
  Bomb::Explosion.Unsubscribe(&o);
  return o;
}

TEST_F(LessMotion, CalmsTheBurstsAndSpinsOfACollectionWhileItsCoinsAndCountsStayTheSame) {
  const Outcome full = Collect(false);
  const Outcome calm = Collect(true);

  EXPECT_GE(full.coins, 36) << "six stones pay 36, the counter its own on top";
  EXPECT_EQ(calm.coins, full.coins);
  EXPECT_EQ(calm.remaining, full.remaining);
  EXPECT_EQ(full.remaining, 4);
  EXPECT_EQ(calm.bombs, full.bombs);
  EXPECT_EQ(full.bombs, 2);
  EXPECT_EQ(calm.explosions, full.explosions);
  EXPECT_GE(full.explosions, 1);

  ASSERT_GT(full.blastParticles, 4);
  EXPECT_GE(calm.blastParticles, 1) << "a calm blast still shows";
  // The extra one leaves room for rounding up. With a share of a quarter, 40 particles may become
  // at most 11.
  EXPECT_LE(calm.blastParticles, full.blastParticles * Motion::reducedShare + 1);
  ASSERT_GT(full.sparkParticles, 0);
  EXPECT_LT(calm.sparkParticles, full.sparkParticles);
  ASSERT_GT(full.coinTurn, 0.5f);
  // The turn shrinks by the same share as the particles, within 5 percent of the full turn: for a
  // full turn of 10 degrees, half a degree either way.
  EXPECT_NEAR(calm.coinTurn, full.coinTurn * Motion::reducedShare, full.coinTurn * 0.05f);
}

TEST_F(LessMotion, TheChoiceIsReadAfreshWheneverTheStoreChanges) {
  EXPECT_FALSE(Motion::Reduced()) << "off unless asked for";
  EXPECT_EQ(Motion::Share(), 1.0f);
  Motion::SetReduced(true);
  EXPECT_TRUE(Motion::Reduced());
  EXPECT_EQ(Motion::Share(), Motion::reducedShare);
  Prefs::DeleteAll();
  EXPECT_FALSE(Motion::Reduced());
  Prefs::SetInt("reduce_motion", 1);
  // The value must reach the file before Unload drops the copy in memory, or the last check would
  // have nothing to read.
  ASSERT_TRUE(Prefs::Save());
  Prefs::Unload();
  EXPECT_TRUE(Motion::Reduced()) << "read from the file after a restart";
}

}  // namespace
}  // namespace velmora::test
