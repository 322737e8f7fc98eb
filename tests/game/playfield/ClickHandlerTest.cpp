/*
 * Drives real template tiles through headless physics and checks what pushing, pulling, freezing,
 * chaining and fixing do to them. Tests place tiles, let at least one frame run so that their
 * start has happened, then call the ClickHandler and read the outcome from tags, overlays, the
 * rigid body, captured log lines and counted events. Unfreeze and Unchain are static events shared
 * by all tiles, so the fixture clears them before each test and the tests that count them
 * subscribe local counters.
 */
#include "engine/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "PlayfieldFixture.h"

namespace velmora::test {
namespace {

class ClickHandlerTest : public PlayfieldTest {};

TEST_F(ClickHandlerTest, PushFlingsAwayAndPullTowardTheViewer) {
  struct Case {
    bool pull;
    float away;  // +1 away from the viewer, -1 toward
    // Bounds on z velocity times away, so both are positive: a pulled tile moving at -15 is
    // compared as 15 against 11 and 20.
    float least, most;  // speed along z
  };
  for (Case c : {Case{false, 1, 10, 19}, Case{true, -1, 11, 20}}) {
    for (int seed = 0; seed < 5; ++seed) {
      Random::Seed(static_cast<uint32_t>(seed));
      GameObject* tile = MakeTile({0.01f, 5, 0}, "gem-red");
      Step();
      ClickHandler* h = Click(tile);
      RaiseCounter removed;
      h->Removed.Subscribe(&removed, &RaiseCounter::Hit);
      if (c.pull)
        h->Pull();
      else
        h->Push();
      // These hold before the next Step: the call itself raises Removed once, drops the tag and
      // ends selectability, without waiting for the tile to fly off.
      EXPECT_EQ(removed.count, 1);
      EXPECT_EQ(tile->tag, "Untagged");
      EXPECT_FALSE(h->isSelectable());
      EXPECT_TRUE(h->isRemoved());
      EXPECT_TRUE(h->beingCollected);
      // Mass 1: the impulse is the velocity change; gravity adds nothing along z, and the
      // tile's drag takes about 1% off in the frame.
      Step();
      float vz = Body(tile)->velocity().z * c.away;
      // Drag can only slow the tile, so the lower bound gives way by 2% (10 becomes 9.8) while the
      // upper one allows just 0.01.
      EXPECT_GE(vz, c.least * 0.98f) << "pull " << c.pull << " seed " << seed;
      EXPECT_LE(vz, c.most + 0.01f) << "pull " << c.pull << " seed " << seed;
      Destroy(tile);
      Step();
    }
  }
}

TEST_F(ClickHandlerTest, ChainsBreakOnePerPushBeforeTheTileLeaves) {
  GameObject* tile = MakeTile({0.01f, 0.5f, 0}, "gem-red");
  Step();
  ClickHandler* h = Click(tile);
  // Two chains take three pushes: 2 to 1, 1 to 0, then the one that removes the tile.
  h->SetChains(2);
  RaiseCounter unchain;
  ClickHandler::Unchain.Subscribe(&unchain, &RaiseCounter::Hit);
  EXPECT_FALSE(h->isSelectable());

  h->Push();
  EXPECT_EQ(h->chains, 1);
  EXPECT_EQ(Overlay(tile), S("chains-1"));
  EXPECT_EQ(unchain.count, 1);
  EXPECT_EQ(tile->tag, "Tile");

  h->Push();
  EXPECT_EQ(h->chains, 0);
  // Breaking the last chain leaves the chains-0 sprite on the overlay, unlike a thaw, which sets
  // the overlay to null.
  EXPECT_EQ(Overlay(tile), S("chains-0"));
  EXPECT_EQ(unchain.count, 2);
  EXPECT_TRUE(h->isSelectable());

  h->Push();
  EXPECT_EQ(unchain.count, 2);
  EXPECT_TRUE(h->isRemoved());
  EXPECT_EQ(tile->tag, "Untagged");
}

TEST_F(ClickHandlerTest, FrozenChainedTileLosesChainThenFrostThenLeaves) {
  GameObject* tile = MakeTile({0.01f, 0.5f, 0}, "gem-red");
  Step();
  ClickHandler* h = Click(tile);
  h->SetFrozen(true);
  // The chain is the outer lock whatever the order of the setters: each push takes a single layer,
  // and frost alone still blocks selection.
  h->SetChains(1);
  RaiseCounter unfreeze, unchain;
  ClickHandler::Unfreeze.Subscribe(&unfreeze, &RaiseCounter::Hit);
  ClickHandler::Unchain.Subscribe(&unchain, &RaiseCounter::Hit);

  h->Push();
  EXPECT_EQ(h->chains, 0);
  EXPECT_TRUE(h->isFrozen);
  EXPECT_EQ(unchain.count, 1);
  EXPECT_EQ(unfreeze.count, 0);
  EXPECT_FALSE(h->isSelectable());

  h->Push();
  EXPECT_FALSE(h->isFrozen);
  EXPECT_EQ(unfreeze.count, 1);
  EXPECT_EQ(Overlay(tile), nullptr);
  ParticleEffect* thaw = h->unfreezeEffect.Get();
  ASSERT_NE(thaw, nullptr);
  EXPECT_TRUE(thaw->gameObject()->ActiveSelf());
  EXPECT_TRUE(thaw->isPlaying());
  EXPECT_EQ(tile->tag, "Tile");
  EXPECT_TRUE(h->isSelectable());

  h->Push();
  EXPECT_TRUE(h->isRemoved());
}

TEST_F(ClickHandlerTest, FrozenOverlayAndSelectableFlag) {
  GameObject* tile = MakeTile({0.01f, 0.5f, 0}, "gem-red");
  Step();
  ClickHandler* h = Click(tile);
  LogCapture log;
  h->SetFrozen(true);
  EXPECT_EQ(Overlay(tile), S("frozen-overlay"));
  EXPECT_TRUE(log.Contains("Set frozen: True overlay sprite: frozen-overlay"));
  struct Case {
    int chains;
    bool frozen;
    bool raw;
    bool selectable;
  };
  // Selectable needs the raw flag, no frost and chains at zero or below: one chain or frost turns
  // a raw true into false, and -1 counts as unchained.
  for (Case c : {Case{0, false, true, true}, Case{1, false, true, false}, Case{0, true, true, false},
                 Case{0, false, false, false}, Case{-1, false, true, true}}) {
    h->chains = c.chains;
    h->isFrozen = c.frozen;
    h->SetSelectable(c.raw);
    EXPECT_EQ(h->isSelectable(), c.selectable) << c.chains << c.frozen << c.raw;
  }
}

TEST_F(ClickHandlerTest, PullThawsFrozenNeighboursWithoutRemovingThem) {
  // Locked in place: the neighbours must not fall while the test looks at them.
  GameObject* pulled = MakeTile({2.01f, 2.5f, 0}, "gem-red");
  GameObject* above = MakeTile({2.01f, 3.5f, 0}, "gem-blue");   // 1.0 away: its shape is 0.5 away
  GameObject* beside = MakeTile({3.06f, 2.5f, 0}, "gem-blue");  // 1.05 away
  GameObject* far = MakeTile({4.11f, 2.5f, 0}, "gem-blue");     // 2.1 away
  Step();
  for (GameObject* g : {pulled, above, beside, far}) {
    Body(g)->isKinematic = true;
    Body(g)->constraints = RigidBody::FreezeAll;
  }
  for (GameObject* g : {pulled, above, beside, far}) Click(g)->SetFrozen(true);
  RaiseCounter unfreeze;
  // Subscribed once all four are frozen, so the count covers the pull alone: the pulled tile, the
  // one above and the one beside make 3.
  ClickHandler::Unfreeze.Subscribe(&unfreeze, &RaiseCounter::Hit);

  Click(pulled)->Pull();
  EXPECT_FALSE(Click(pulled)->isFrozen);
  EXPECT_FALSE(Click(above)->isFrozen);
  EXPECT_FALSE(Click(beside)->isFrozen);
  EXPECT_TRUE(Click(far)->isFrozen);
  EXPECT_EQ(unfreeze.count, 3);
  for (GameObject* g : {above, beside}) {
    EXPECT_EQ(g->tag, "Tile");
    EXPECT_FALSE(Click(g)->isRemoved());
  }
  // The collect effect is released into the world and goes 5 s later.
  GameObject* fx = Click(pulled)->collectEffectObject.Get();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->transform().Parent(), nullptr);
  EXPECT_TRUE(fx->ActiveSelf());
  // The Ref turns false once its object is destroyed, which a raw pointer could not show; checks
  // at 4.9 s and 5.1 s bracket the lifetime.
  Ref<GameObject> fxRef(fx);
  StepSeconds(4.9);
  EXPECT_TRUE(fxRef);
  StepSeconds(0.2);
  EXPECT_FALSE(fxRef);
}

TEST_F(ClickHandlerTest, FixedTileLocksWhenItComesToRestOnWhatIsBelow) {
  MakeFloor();
  GameObject* fixed = MakeTile({0.01f, 2.5f, 0}, "gem-red");
  GameObject* collected = MakeTile({2.11f, 2.5f, 0}, "gem-red");
  Step();
  Click(fixed)->SetFixed(true);
  Click(collected)->SetFixed(true);
  Click(collected)->beingCollected = true;
  LogCapture log;
  StepSeconds(4);
  RigidBody* rb = Body(fixed);
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_EQ(rb->constraints, RigidBody::FreezeAll);
  EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::ContinuousSpeculative);
  EXPECT_EQ(fixed->GetComponent<Renderer>()->material, Click(fixed)->fixedMaterial);
  // The flag marks a lock still pending, so it is cleared once the tile has locked.
  EXPECT_FALSE(Click(fixed)->changeToFixed());
  // Tiles stack 1 apart from a floor at 0, so a centre rests at 0.5 here and the plain tile
  // dropped on top later rests at 1.5.
  EXPECT_NEAR(fixed->transform().Position().y, 0.5f, 0.05f);
  EXPECT_TRUE(log.ContainsPrefix("DISABLING MOTION of tile: "));
  // A tile on its way out neither waits for rest nor locks.
  EXPECT_FALSE(Body(collected)->isKinematic);
  EXPECT_FALSE(Click(collected)->changeToFixed());

  // A tile falling onto the locked one leaves it locked and does not lock itself.
  GameObject* plain = MakeTile({0.01f, 3.5f, 0}, "gem-blue");
  StepSeconds(2);
  EXPECT_FALSE(Body(plain)->isKinematic);
  EXPECT_NEAR(plain->transform().Position().y, 1.5f, 0.05f);

  // Unfixing puts the body back into its column.
  Click(fixed)->SetFixed(false);
  EXPECT_FALSE(rb->isKinematic);
  // Only y stays free: the tile can drop in its column but neither drift sideways nor turn.
  EXPECT_EQ(rb->constraints, RigidBody::FreezePositionX | RigidBody::FreezePositionZ | RigidBody::FreezeRotation);
  EXPECT_EQ(fixed->GetComponent<Renderer>()->material, Click(fixed)->originalMaterial);
}

TEST_F(ClickHandlerTest, FixedTileHitFromAboveKeepsFalling) {
  // No floor: the fixed tile only ever meets a tile that drops onto it from above.
  GameObject* fixed = MakeTile({0.01f, 0.5f, 0}, "gem-red");
  GameObject* hitter = MakeTile({0.01f, 2.0f, 0}, "gem-blue");
  Step();
  Click(fixed)->SetFixed(true);
  // Without gravity the fixed tile does not fall away from the hitter, which closes the half-unit
  // gap at 8 units per second well within the 0.5 s.
  Body(fixed)->useGravity = false;
  Body(hitter)->SetVelocity({0, -8, 0});
  StepSeconds(0.5);
  EXPECT_FALSE(Click(fixed)->changeToFixed());
  EXPECT_FALSE(Body(fixed)->isKinematic);
}

TEST_F(ClickHandlerTest, DragIsDroppedOnceTheTileStopsDescendingLowInTheField) {
  MakeFloor();
  GameObject* tile = MakeTile({0.01f, 12, 0}, "gem-red");
  Step();
  float initial = Body(tile)->drag;
  // The drag must start above zero, or the later check for 0 would hold without anything having
  // been dropped.
  ASSERT_GT(initial, 0);
  StepSeconds(0.3);
  EXPECT_EQ(Body(tile)->drag, initial);  // still above y = 10
  EXPECT_FALSE(Click(tile)->SkipsFrameCalls(FrameCall::FixedUpdate));
  StepSeconds(4);
  EXPECT_EQ(Body(tile)->drag, 0);
  // With its drag spent and nothing to lock, the tile has no tick work left.
  EXPECT_TRUE(Click(tile)->SkipsFrameCalls(FrameCall::FixedUpdate));
}

TEST_F(ClickHandlerTest, SettledFixedTileLocksWhenItLandsAgainAfterTheTileBelowLeaves) {
  MakeFloor();
  GameObject* below = MakeTile({0.01f, 0.5f, 0}, "gem-blue");
  GameObject* fixed = MakeTile({0.01f, 1.5f, 0}, "gem-red");
  StepSeconds(3);
  // Fixed only once settled: its landing is over, and it has left the physics tick.
  Click(fixed)->SetFixed(true);
  Step();
  // Two preconditions: fixing a resting tile has not locked it, and it no longer ticks, so the
  // lock has to be set off by the collision of its next landing.
  ASSERT_TRUE(Click(fixed)->SkipsFrameCalls(FrameCall::FixedUpdate));
  ASSERT_FALSE(Body(fixed)->isKinematic);
  LogCapture log;
  Destroy(below);
  StepSeconds(3);
  EXPECT_TRUE(log.Contains("Collision below fixed tile Tile"));
  EXPECT_TRUE(log.ContainsPrefix("DISABLING MOTION of tile: "));
  EXPECT_TRUE(Body(fixed)->isKinematic);
  EXPECT_EQ(Body(fixed)->constraints, RigidBody::FreezeAll);
  EXPECT_NEAR(fixed->transform().Position().y, 0.5f, 0.05f);
  EXPECT_FALSE(Click(fixed)->changeToFixed());
  EXPECT_TRUE(Click(fixed)->SkipsFrameCalls(FrameCall::FixedUpdate));
}

TEST_F(ClickHandlerTest, DemolisherContactPushesTheTile) {
  MakeFloor();
  GameObject* tile = MakeTile({0.01f, 0.5f, 0}, "gem-red");
  Step();
  StepSeconds(0.5);
  GameObject* meteor = GameObject::Create("Meteor");
  meteor->tag = "Demolish";
  meteor->transform().SetPosition({0.01f, 2, 0});
  // The meteor's underside starts at 1.75 and the tile's top is at 1, so at 5 units per second
  // they meet after about 0.15 s.
  meteor->AddComponent<RigidBody>()->SetVelocity({0, -5, 0});
  meteor->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  LogCapture log;
  StepSeconds(0.5);
  EXPECT_TRUE(log.Contains("COLLIDE with Demolisher object Meteor"));
  EXPECT_EQ(tile->tag, "Untagged");
}

TEST_F(ClickHandlerTest, RemovedTileFallingBelowTheFieldIsDestroyed) {
  GameObject* tile = MakeTile({0.01f, 0.5f, 0}, "gem-red");
  Step();
  Ref<GameObject> ref(tile);
  // With no floor the removed tile drops out of the field, and the Ref shows when it is destroyed.
  Click(tile)->Push();
  StepSeconds(3);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace velmora::test
