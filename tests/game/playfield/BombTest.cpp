/*
 * Checks how bombs and rockets go off on a stepped playfield: a blast sets off nearby bombs one
 * after another, chains and frost absorb a push, and a launched rocket flies, pushes tiles,
 * launches other rockets and finally explodes. Tiles are placed with gravity off and stepped once
 * so that their components start; then the tests trigger Explode or Launch and read tags, counters
 * and the log. The static Bomb events are shared between tests, so the fixture clears them before
 * and after each one. Rocket tests extend the same fixture and replace the random start turn with
 * a known one.
 */
#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/render/ParticleEffect.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/Fireworks.h"
#include "PlayfieldFixture.h"

namespace velmora::test {
namespace {

class BombTest : public PlayfieldTest {
 protected:
  void SetUp() override {
    PlayfieldTest::SetUp();
    // Subscribers left over on these static events would go on being called, so both lists are
    // emptied before the counters are hooked up.
    Bomb::Explosion.Clear();
    Bomb::ChainReaction.Clear();
    Bomb::Explosion.Subscribe(&explosions, &RaiseCounter::Hit);
    Bomb::ChainReaction.Subscribe(&chainReactions, &RaiseCounter::Hit);
  }
  void TearDown() override {
    // The counters die with the fixture object, so the static events must let go of them first.
    Bomb::Explosion.Clear();
    Bomb::ChainReaction.Clear();
    PlayfieldTest::TearDown();
  }
  // Tiles held in place, so that only the blasts move them.
  GameObject* Held(Vec3 pos, const char* type) {
    GameObject* t = MakeTile(pos, type);
    Body(t)->useGravity = false;
    return t;
  }
  GameObject* HeldBomb(Vec3 pos) {
    GameObject* t = Held(pos, "bomb");
    t->AddComponent<Bomb>();
    Click(t)->SetSelectable(false);
    return t;
  }
  // A missing effect object counts as not playing. The bomb must still carry its Bomb component,
  // which is not checked for null.
  static bool EffectPlaying(GameObject* bomb) {
    GameObject* fx = bomb->GetComponent<Bomb>()->explosion.Get();
    return fx && fx->GetComponent<ParticleEffect>()->isPlaying();
  }
  RaiseCounter explosions, chainReactions;
};

TEST_F(BombTest, ThreeBombsInARowGoOffInAChain) {
  // The bombs stand 1.05 apart, so each blast reaches the next bomb but not the one after it, 2.1
  // away.
  GameObject* b0 = HeldBomb({1, 3, 0});
  GameObject* b1 = HeldBomb({2.05f, 3, 0});
  GameObject* b2 = HeldBomb({3.1f, 3, 0});
  GameObject* plainAbove = Held({2.05f, 4, 0}, "gem-red");
  GameObject* frozenBelow = Held({-0.05f, 3, 0}, "gem-blue");  // only the first bomb reaches it
  GameObject* farAway = Held({6, 3, 0}, "gem-red");
  Step();
  Click(frozenBelow)->SetFrozen(true);
  ASSERT_NE(b0->GetComponent<Bomb>()->explosion.Get(), nullptr);

  LogCapture log;
  b0->GetComponent<Bomb>()->Explode(0);
  // Explosion is raised when a bomb is set off, not when its delay runs out: all three are counted
  // before any time has passed.
  EXPECT_EQ(explosions.count, 3);
  EXPECT_EQ(chainReactions.count, 7);
  EXPECT_TRUE(log.Contains("Explode, delay: 0"));
  EXPECT_TRUE(log.Contains("Explode, delay: 0.2"));
  EXPECT_TRUE(log.Contains("Explode, delay: 0.4"));
  // The neighbours are pushed at once; the bombs themselves wait for their delays.
  EXPECT_EQ(plainAbove->tag, "Untagged");
  EXPECT_TRUE(Click(plainAbove)->isRemoved());
  EXPECT_FALSE(Click(frozenBelow)->isFrozen);
  EXPECT_EQ(frozenBelow->tag, "Tile");
  EXPECT_EQ(farAway->tag, "Tile");
  for (GameObject* b : {b0, b1, b2}) EXPECT_EQ(b->tag, "Tile");

  struct Step_ {
    double at;
    bool gone0, gone1, gone2;
  };
  double start = Time::time;
  // Each sample lies 0.1 s after one of the delays 0, 0.2 and 0.4. At 0.3, for example, two bombs
  // have left and the third still waits.
  for (Step_ s : {Step_{0.1, true, false, false}, Step_{0.3, true, true, false}, Step_{0.5, true, true, true}}) {
    while (Time::time - start < s.at) Step();
    EXPECT_EQ(b0->tag == "Untagged", s.gone0) << s.at;
    EXPECT_EQ(b1->tag == "Untagged", s.gone1) << s.at;
    EXPECT_EQ(b2->tag == "Untagged", s.gone2) << s.at;
    EXPECT_EQ(EffectPlaying(b1), s.gone1) << s.at;
    EXPECT_EQ(EffectPlaying(b2), s.gone2) << s.at;
  }
  // Each bomb went off once.
  EXPECT_EQ(explosions.count, 3);
}

TEST_F(BombTest, ChainedBombOnlyLosesAChain) {
  GameObject* bomb = HeldBomb({1, 3, 0});
  GameObject* neighbour = Held({2.05f, 3, 0}, "gem-red");
  Step();
  Click(bomb)->SetChains(1);
  // This blast is spent on the chain: the count goes from 1 to 0, no Explosion is raised and the
  // neighbour is untouched. The second call finds no chain and goes off.
  bomb->GetComponent<Bomb>()->Explode(0);
  EXPECT_EQ(Click(bomb)->chains, 0);
  EXPECT_EQ(explosions.count, 0);
  EXPECT_EQ(neighbour->tag, "Tile");
  bomb->GetComponent<Bomb>()->Explode(0);
  EXPECT_EQ(explosions.count, 1);
  EXPECT_EQ(chainReactions.count, 1);
  EXPECT_EQ(neighbour->tag, "Untagged");
}

TEST_F(BombTest, SparksShowOnlyOnPlainBombs) {
  GameObject* bomb = HeldBomb({1, 3, 0});
  GameObject* rocket = Held({4, 3, 0}, "fireworks-up");
  // Cleared before the first step, so that the flag is in place when the components start.
  rocket->AddComponent<Bomb>()->showSparks = false;
  rocket->AddComponent<Fireworks>();
  Step();
  EXPECT_TRUE(bomb->transform().Find("Image/BombSparks")->gameObject()->ActiveSelf());
  EXPECT_FALSE(rocket->transform().Find("Image/BombSparks")->gameObject()->ActiveSelf());
  EXPECT_TRUE(rocket->transform().Find("Image/Sparks")->gameObject()->ActiveSelf());
  EXPECT_FLOAT_EQ(Body(rocket)->mass, 1);
}

// Builds on the bomb fixture because a rocket's flight ends in a Bomb explosion, which the
// inherited counter records.
class FireworksTest : public BombTest {
 protected:
  // A rocket turned by a fixed number of quarter turns after its own random turn.
  GameObject* Rocket(Vec3 pos, int quarters) {
    GameObject* t = Held(pos, "fireworks-up");
    t->AddComponent<Bomb>()->showSparks = false;
    t->AddComponent<Fireworks>();
    Click(t)->SetSelectable(false);
    // The random turn is made in this step. Setting the angle any earlier would let that turn come
    // on top of it.
    Step();
    // Angles run counter-clockwise from up: 0 is up, 1 left, 2 down and 3 right.
    t->transform().SetLocalEulerAngles({0, 0, 90.0f * static_cast<float>(quarters)});
    return t;
  }
};

TEST_F(FireworksTest, StartTurnsTheRocketByWholeQuarters) {
  int seen[4] = {};
  // If the four turns are equally likely, 40 rockets miss one of them only about 4 times in
  // 100,000 runs.
  for (int i = 0; i < 40; ++i) {
    GameObject* t = Held({1, 1, 0}, "fireworks-up");
    t->AddComponent<Fireworks>();
    Step();
    float z = t->transform().LocalEulerAngles().z;
    // An angle just under 360 rounds to 4 quarters; the modulo folds it back to 0, which keeps the
    // index inside seen.
    int q = static_cast<int>(std::lround(z / 90.0f)) % 4;
    EXPECT_NEAR(z, 90.0f * std::lround(z / 90.0f), 0.01f);
    ++seen[q];
    Destroy(t);
  }
  for (int q = 0; q < 4; ++q) EXPECT_GT(seen[q], 0) << q;
}

TEST_F(FireworksTest, LaunchedRocketFliesAlongItsAxisPushingWhatItMeets) {
  struct Case {
    int quarters;
    Vec3 direction;
  };
  for (Case c : {Case{0, {0, 1, 0}}, Case{1, {-1, 0, 0}}, Case{2, {0, -1, 0}}, Case{3, {1, 0, 0}}}) {
    GameObject* rocket = Rocket({4, 3, 0}, c.quarters);
    GameObject* inPath = Held(Vec3{4, 3, 0} + c.direction * 1.05f, "gem-red");
    // Swapping x and y turns an axis direction into a perpendicular one: for up, (0, 1), this tile
    // stands at (5.05, 3), beside the rocket.
    GameObject* aside = Held(Vec3{4, 3, 0} + Vec3{c.direction.y, c.direction.x, 0} * 1.05f, "gem-red");
    Step();
    int launchedEvents = 0;
    rocket->GetComponent<Fireworks>()->Launched.Subscribe(&launchedEvents, [&] { ++launchedEvents; });
    GameObject* busPayload = nullptr;
    EventDispatcher::FireworksLaunched.Subscribe(&busPayload, [&](GameObject* g) { busPayload = g; });
    LogCapture log;
    rocket->GetComponent<Fireworks>()->Launch();
    EXPECT_EQ(launchedEvents, 1);
    EXPECT_EQ(busPayload, rocket);
    EXPECT_TRUE(log.Contains("Launch fireworks"));
    EXPECT_EQ(rocket->tag, "Untagged");
    EXPECT_EQ(rocket->layer, Fireworks::flightLayer);
    EXPECT_TRUE(rocket->transform().Find("Image/Sparks/RocketTrail")->gameObject()->ActiveSelf());
    StepSeconds(0.25);  // still inside the box x in [-1, 9], y in [-1, 7]
    Vec3 moved = rocket->transform().Position() - Vec3{4, 3, 0};
    EXPECT_GT(Vec3::Dot(moved, c.direction), 1.0f) << c.quarters;
    // Taking away the part along the flight direction leaves the sideways drift.
    Vec3 across = moved - c.direction * Vec3::Dot(moved, c.direction);
    EXPECT_LT(across.Length(), 1e-3f) << c.quarters;
    EXPECT_EQ(inPath->tag, "Untagged") << c.quarters;
    EXPECT_EQ(aside->tag, "Tile") << c.quarters;
    // The bus outlives this pass while its lambda refers to a local of the loop body, so the
    // subscription must end here. The local's address is the key it was made with.
    EventDispatcher::FireworksLaunched.Unsubscribe(&busPayload);
    for (GameObject* g : {rocket, inPath, aside}) Destroy(g);
    Step();
  }
}

TEST_F(FireworksTest, FlyingRocketLaunchesTheRocketItMeets) {
  GameObject* first = Rocket({1, 3, 0}, 3);   // right
  GameObject* second = Rocket({3.1f, 3, 0}, 0);  // up
  Step();
  first->GetComponent<Fireworks>()->Launch();
  StepSeconds(0.3);
  EXPECT_TRUE(second->GetComponent<Fireworks>()->launched);
  EXPECT_GT(second->transform().Position().y, 3.5f);
  // Once hit, the second rocket follows its own axis: x stays at 3.1, so the first one has not
  // shoved it sideways.
  EXPECT_NEAR(second->transform().Position().x, 3.1f, 1e-3f);
}

TEST_F(FireworksTest, RocketExplodesAfterItsFuseAndIsGoneHalfASecondLater) {
  GameObject* rocket = Rocket({4, 3, 0}, 0);
  Body(rocket)->isKinematic = true;  // it stays where it is, to find its neighbours at the end
  Step();
  // A Ref reads as empty once its object is destroyed, which a plain pointer could not show.
  Ref<GameObject> ref(rocket);
  rocket->GetComponent<Fireworks>()->Launch();
  Body(rocket)->constraints = RigidBody::FreezeAll;
  GameObject* neighbour = Held({5.05f, 3, 0}, "gem-red");
  Step();
  // This clock starts one step after Launch, so the 3 s fuse ends one step early on it. The margin
  // down to 2.95 absorbs that as long as a step is shorter than 0.05 s.
  double start = Time::time;
  while (Time::time - start < 2.95) Step();
  EXPECT_EQ(explosions.count, 0);
  while (Time::time - start < 3.05) Step();
  EXPECT_EQ(explosions.count, 1);
  EXPECT_EQ(neighbour->tag, "Untagged");
  while (Time::time - start < 3.45) Step();
  EXPECT_TRUE(ref);
  while (Time::time - start < 3.6) Step();
  EXPECT_FALSE(ref);
}

TEST_F(FireworksTest, RocketLeavingTheBoxIsPushedAndFalls) {
  GameObject* rocket = Rocket({8.5f, 3, 0}, 3);  // right, toward x = 9
  Step();
  rocket->GetComponent<Fireworks>()->Launch();
  StepSeconds(1);
  // Held switched gravity off, so a true flag shows that it was turned on again later.
  EXPECT_TRUE(Body(rocket)->useGravity);
  EXPECT_TRUE(Click(rocket)->isRemoved());
}

}  // namespace
}  // namespace velmora::test
