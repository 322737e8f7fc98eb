/*
 * Runs rigid bodies through whole physics ticks and checks where they end up, how fast they move
 * and whether they sleep. The column tests share one path: build tiles on a floor whose top is at
 * y = 0, let them settle with SettleTicks, make a change, then tick again and compare with heights
 * worked out from unit tiles. The free-body tests read velocities instead, several of them with
 * gravity set to zero so that only the push under test acts. World, gravity and time scale are
 * global state, so the tests that loop over cases clear the world or destroy their box between
 * cases. Expected speeds and drag assume a tick of 0.02 s.
 */
#include <cmath>

#include "PhysicsTestSupport.h"
#include "engine/Time.h"

namespace velmora::test {
namespace {

using RigidBodyTest = PhysicsTest;

TEST_F(RigidBodyTest, ColumnsSettleToExactRestWithoutDrift) {
  struct Case {
    int columns;
    int rows;
  };
  // Columns stand 1.05 apart and tiles are 1 wide, so the seven-column case has gaps of 0.05
  // between neighbours that must not turn into contacts.
  for (Case c : {Case{1, 9}, Case{7, 9}}) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    World::Get().DestroyAll();
    Floor();
    std::vector<RigidBody*> all;
    for (int col = 0; col < c.columns; ++col)
      for (RigidBody* b : Column(1.05f * static_cast<float>(col), c.rows)) all.push_back(b);
    // The limit lies above the 150 ticks demanded below, so a slow settle fails with its tick
    // count instead of looking like one that never ended.
    int ticks = SettleTicks(all, 250);
    ASSERT_GT(ticks, 0) << "never came to rest";
    EXPECT_LE(ticks, 150);
    for (size_t i = 0; i < all.size(); ++i) {
      // Tiles were appended column by column, bottom first, so the remainder is the row and the
      // quotient the column. With 9 rows, tile 20 is row 2 of column 2 and belongs at y = 2.5, x =
      // 2.1.
      int row = static_cast<int>(i) % c.rows;
      Vec3 p = all[i]->transform().Position();
      EXPECT_NEAR(p.y, 0.5f + static_cast<float>(row), 0.03f) << "tile " << i;
      // Exact equality works because X is locked and this is the same float expression that placed
      // the column; writing it another way could round differently and fail.
      EXPECT_EQ(p.x, 1.05f * static_cast<float>(static_cast<int>(i) / c.rows));
      EXPECT_EQ(p.z, 0.0f);
      EXPECT_EQ(all[i]->transform().Rotation(), Quat::Identity());
      EXPECT_TRUE(all[i]->IsSleeping());
    }
    // The 0.03 tolerance above would hide a slow creep, so the resting places are compared exactly
    // after 300 more ticks.
    std::vector<Vec3> before;
    for (auto* b : all) before.push_back(b->transform().Position());
    Ticks(300);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->transform().Position(), before[i]) << "tile " << i;
    EXPECT_TRUE(AllAtRest(all));
  }
}

// Whatever takes a tile out of a resting column, the tiles it held up fall into its place.
TEST_F(RigidBodyTest, TilesAboveARemovedTileFall) {
  struct Case {
    const char* name;
    void (*remove)(RigidBody*);
  };
  const Case cases[] = {
      {"fling", [](RigidBody* b) {
         // Column tiles are locked in X, Z and rotation. With the locks still on, this impulse
         // would be refused on both axes it mainly pushes along, and the tile would stay in the
         // stack.
         b->constraints = RigidbodyConstraints::None;
         EXPECT_TRUE(b->AddForce({-5, 0, 15}, ForceMode::Impulse));
       }},
      {"destroy", [](RigidBody* b) { Destroy(b->gameObject()); }},
      {"deactivate", [](RigidBody* b) { b->gameObject()->SetActive(false); }},
      {"teleport", [](RigidBody* b) { b->transform().SetPosition({30, 0.5f, 0}); }},
      {"destroy collider", [](RigidBody* b) { Destroy(b->GetComponent<BoxCollider>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().DestroyAll();
    Floor();
    auto column = Column(0, 6);
    ASSERT_GT(SettleTicks(column, 250), 0);
    RigidBody* removed = column[2];
    Ref<GameObject> above = column[3]->gameObject();
    c.remove(removed);
    // The removed tile is left out because its pointer must not be read once its object has been
    // destroyed.
    std::vector<RigidBody*> rest = {column[0], column[1], column[3], column[4], column[5]};
    Ticks(1);
    // SettleTicks takes zero velocity as settled, so a tile that slept on in mid-air would pass
    // it. Waking is therefore checked separately, one tick after the removal.
    EXPECT_FALSE(column[3]->IsSleeping());
    ASSERT_GT(SettleTicks(rest, 300), 0);
    // The index in rest is the new row: the tile that stood in row 3 at y = 3.5 is now at index 2
    // and must end at 2.5.
    for (size_t i = 0; i < rest.size(); ++i)
      EXPECT_NEAR(rest[i]->transform().Position().y, 0.5f + static_cast<float>(i), 0.03f) << "tile " << i;
  }
}

// A change to a resting field wakes the bodies it touches and those standing on them; the
// columns beside it, close but never touching, sleep on (a tile flung out past them may stir
// them for the ticks it takes to leave, never visibly move them).
TEST_F(RigidBodyTest, ChangesWakeOnlyWhatTheyTouch) {
  struct Case {
    const char* name;
    void (*change)(RigidBody* middleOfColumnOne);
    // Whether the tile directly above the changed one is seen awake at the end of at least one of
    // the 40 ticks.
    bool columnOneWakes;
    // Number of ticks after the change in which the neighbours may be awake; with 8, their sleep
    // is checked from tick 9 to tick 40.
    int neighboursStirFor;
  };
  const Case cases[] = {
      {"fling", [](RigidBody* b) {
         b->constraints = RigidbodyConstraints::None;
         b->AddForce({0, 0, 15}, ForceMode::Impulse);
       }, true, 8},
      {"destroy", [](RigidBody* b) { Destroy(b->gameObject()); }, true, 0},
      {"teleport", [](RigidBody* b) { b->transform().SetPosition({30, 0.5f, 0}); }, true, 0},
      {"push up", [](RigidBody* b) { b->AddForce({0, 3, 0}, ForceMode::Impulse); }, true, 0},
      {"a body added far away", [](RigidBody*) { Box({20, 5, 0}); }, false, 0},
      {"the layer table set as it is", [](RigidBody*) { Physics::SetLayerCollision(0, 0, true); }, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().DestroyAll();
    Floor();
    std::vector<std::vector<RigidBody*>> columns;
    std::vector<RigidBody*> all;
    for (int col = 0; col < 3; ++col) {
      columns.push_back(Column(1.05f * static_cast<float>(col), 5));
      all.insert(all.end(), columns.back().begin(), columns.back().end());
    }
    ASSERT_GT(SettleTicks(all, 300), 0);
    std::vector<RigidBody*> beside = columns[0];
    beside.insert(beside.end(), columns[2].begin(), columns[2].end());
    std::vector<Vec3> placed;
    for (RigidBody* b : beside) placed.push_back(b->transform().Position());
    c.change(columns[1][2]);
    bool woke = false;
    for (int t = 1; t <= 40; ++t) {
      Ticks(1);
      // The result is accumulated because the tile may wake, land and fall asleep again before the
      // loop ends. It comes before the skip below so that a wake during the tolerated ticks still
      // counts.
      woke = woke || !columns[1][3]->IsSleeping();
      if (t <= c.neighboursStirFor) continue;
      for (RigidBody* b : beside) ASSERT_TRUE(b->IsSleeping()) << b->gameObject()->name << " beside, after " << t << " ticks";
    }
    EXPECT_EQ(woke, c.columnOneWakes);
    // This also covers the ticks skipped above: a neighbour may have been stirred awake, but not
    // moved by a thousandth of a unit or more.
    for (size_t i = 0; i < beside.size(); ++i)
      EXPECT_LT((beside[i]->transform().Position() - placed[i]).Length(), 1e-3f) << beside[i]->gameObject()->name;
    // Only these cases may walk through all the tiles, since in the others the changed one may
    // have been destroyed.
    if (!c.columnOneWakes) {
      for (RigidBody* b : all) EXPECT_TRUE(b->IsSleeping()) << b->gameObject()->name;
    }
  }
}

TEST_F(RigidBodyTest, FlungTileLeavesAlongItsImpulse) {
  Floor();
  auto column = Column(0, 3);
  ASSERT_GT(SettleTicks(column, 250), 0);
  RigidBody* b = column[1];
  b->constraints = RigidbodyConstraints::None;
  b->isKinematic = false;
  ASSERT_TRUE(b->AddForce({-4, 1, 12}, ForceMode::Impulse));
  // Applied at once, with the new (free) axes, on a mass of 1.
  Vec3 v = b->velocity();
  EXPECT_NEAR(v.x, -4, 1e-4f);
  EXPECT_NEAR(v.z, 12, 1e-4f);
  // 25 ticks are half a second, in which undisturbed flight would cover 6 units in Z and -2 in X.
  // The looser bounds leave room for what contact with the neighbouring tiles takes away.
  Ticks(25);
  Vec3 p = b->transform().Position();
  EXPECT_GT(p.z, 4.0f);
  EXPECT_LT(p.x, -1.0f);
}

TEST_F(RigidBodyTest, LocksStopMotionAlongTheirAxesAndReadBack) {
  Physics::SetGravity({0, 0, 0});
  RigidBody* b = Box({0, 5, 0}, RigidbodyConstraints::None);
  b->SetVelocity({3, 4, 5});
  b->SetAngularVelocity({1, 2, 3});
  // The locks are set while the body is already moving, and no tick runs before the velocities are
  // read back. The locked components must read zero at once, while the free ones keep their
  // values: {3, 4, 5} becomes {0, 4, 5}.
  b->constraints = RigidBody::FreezePositionX | RigidBody::FreezeRotationZ;
  EXPECT_EQ(b->constraints, RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationZ);
  Vec3 v = b->velocity(), w = b->angularVelocity();
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_FLOAT_EQ(v.y, 4);
  EXPECT_FLOAT_EQ(v.z, 5);
  EXPECT_EQ(w.z, 0.0f);
  EXPECT_FLOAT_EQ(w.x, 1);
  // A locked axis also refuses new pushes.
  b->AddForce({10, 0, 0}, ForceMode::VelocityChange);
  EXPECT_EQ(b->velocity().x, 0.0f);
  float x0 = b->transform().Position().x;
  Ticks(10);
  EXPECT_EQ(b->transform().Position().x, x0);
  EXPECT_TRUE(HasAll(RigidbodyConstraints::FreezeAll, RigidbodyConstraints::FreezePosition));
  // The complement must carry no bits beyond the named locks, or it would not compare equal to
  // None.
  EXPECT_EQ(~RigidbodyConstraints::FreezeAll, RigidbodyConstraints::None);
}

TEST_F(RigidBodyTest, ForceModesScaleByMassAsNamed) {
  struct Case {
    ForceMode mode;
    float expectedVx;  // after one tick, mass 2, push 10 along x
  };
  // Force and Impulse are divided by the mass, and Force and Acceleration are spread over the
  // tick. A push of 10 on mass 2 thus gives 0.1, 0.2, 5 and 10.
  const Case cases[] = {{ForceMode::Force, 10.0f / 2 * 0.02f},
                        {ForceMode::Acceleration, 10.0f * 0.02f},
                        {ForceMode::Impulse, 10.0f / 2},
                        {ForceMode::VelocityChange, 10.0f}};
  Physics::SetGravity({0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    RigidBody* b = Box({0, 50, 0}, RigidbodyConstraints::None);
    b->mass = 2;
    b->angularDrag = 0;
    ASSERT_TRUE(b->AddForce({10, 0, 0}, c.mode));
    Ticks(1);
    EXPECT_NEAR(b->velocity().x, c.expectedVx, 1e-4f);
    // Continuous forces last one step only.
    Ticks(1);
    // A force that was kept for a second tick would show here as a doubled speed, 0.2 instead of
    // 0.1 for Force.
    EXPECT_NEAR(b->velocity().x, c.expectedVx, 1e-4f);
    // The next case puts its box at the same spot, where the two would overlap and push each other
    // apart.
    Destroy(b->gameObject());
  }
}

TEST_F(RigidBodyTest, TorqueAndForceAtPositionTurnTheBody) {
  Physics::SetGravity({0, 0, 0});
  RigidBody* a = Box({0, 20, 0}, RigidbodyConstraints::None);
  a->angularDrag = 0;
  ASSERT_TRUE(a->AddTorque({0, 0, 1}, ForceMode::VelocityChange));
  // VelocityChange leaves inertia out, so a torque of 1 reads back as a spin of 1 without a tick.
  EXPECT_NEAR(a->angularVelocity().z, 1, 1e-5f);
  RigidBody* b = Box({5, 20, 0}, RigidbodyConstraints::None);
  // Pushing the right edge upward spins it counter-clockwise about +Z and moves it up.
  ASSERT_TRUE(b->AddForceAtPosition({0, 1, 0}, {5.5f, 20, 0}, ForceMode::Impulse));
  // The push acts 0.5 to the right of the centre, an angular impulse of 0.5 about +Z. The spin
  // this gives depends on the inertia, so only its sign and a low bound are checked.
  EXPECT_GT(b->angularVelocity().z, 0.1f);
  EXPECT_NEAR(b->velocity().y, 1, 1e-5f);
  b->constraints = RigidBody::FreezeRotation;
  EXPECT_EQ(b->angularVelocity(), Vec3{});
}

TEST_F(RigidBodyTest, DragSlowsAsPerSecondDamping) {
  Physics::SetGravity({0, 0, 0});
  RigidBody* free = Box({0, 20, 0}, RigidbodyConstraints::None);
  RigidBody* dragged = Box({5, 20, 0}, RigidbodyConstraints::None);
  dragged->drag = 1;
  free->SetVelocity({0, 0, 10});
  dragged->SetVelocity({0, 0, 10});
  Ticks(50);
  EXPECT_NEAR(free->velocity().z, 10, 1e-3f);
  // Each tick divides the speed by 1 + drag * 0.02, which leaves about 3.72 after 50 ticks.
  // Multiplying by 0.98 instead would give about 3.64, outside the tolerance.
  EXPECT_NEAR(dragged->velocity().z, 10 * std::pow(1 / 1.02f, 50), 0.05f);
}

TEST_F(RigidBodyTest, GravityIsSharedAndPerBody) {
  EXPECT_EQ(Physics::gravity(), Vec3(0, -9.81f, 0));
  RigidBody* floating = Box({0, 10, 0}, RigidbodyConstraints::None);
  floating->useGravity = false;
  RigidBody* falling = Box({5, 10, 0}, RigidbodyConstraints::None);
  Ticks(10);
  EXPECT_EQ(floating->transform().Position().y, 10.0f);
  EXPECT_LT(falling->transform().Position().y, 9.8f);
  Physics::SetGravity({0, 9.81f, 0});
  Ticks(20);
  // Ten ticks downwards build up about -1.96 and twenty upwards add about 3.92, so the body must
  // have turned round by now.
  EXPECT_GT(falling->velocity().y, 0.0f);
  EXPECT_EQ(floating->transform().Position().y, 10.0f);
}

// Under weak gravity a body let go in the air gains speed slowly; it must not fall asleep in
// mid-air before it is fast enough to count as moving, but still come to rest once it lands.
TEST_F(RigidBodyTest, ABodyLetGoInTheAirFallsToTheFloorUnderAnyGravity) {
  struct Case {
    float gravity;
    bool lowerAfterMaking;  // the body exists before the gravity changes
  } cases[] = {{9.81f, false}, {0.75f, false}, {0.75f, true}, {0.2f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gravity) + (c.lowerAfterMaking ? " lowered after" : ""));
    World::Get().DestroyAll();
    // The previous case may have left gravity weak, and the case that lowers it later needs full
    // gravity to begin with.
    Physics::SetGravity({0, -9.81f, 0});
    Floor();
    if (!c.lowerAfterMaking) Physics::SetGravity({0, -c.gravity, 0});
    RigidBody* b = Box({0, 8, 0});
    b->drag = 0.5f;  // the tiles' own
    Ticks(1);
    if (c.lowerAfterMaking) Physics::SetGravity({0, -c.gravity, 0});
    // Terminal speed under that drag is gravity * 2 per second; the drop is 7.5 units.
    const int limit = static_cast<int>(3 * (7.5f / (c.gravity * 2) + 4) / Time::fixedDeltaTime);
    // With gravity 0.2 the terminal speed is 0.4, so the limit is 3 * (18.75 + 4) s, about 3412
    // ticks; with 9.81 it is about 657.
    EXPECT_GT(SettleTicks({b}, limit), 0) << "never came to rest";
    // Zero velocity alone would also be reported for a body asleep in mid-air; the height tells
    // the two apart.
    EXPECT_NEAR(b->transform().Position().y, 0.5f, 0.03f) << "came to rest in the air";
  }
  Physics::SetGravity({0, -9.81f, 0});
}

TEST_F(RigidBodyTest, NoTicksWhileTimeStands) {
  RigidBody* b = Box({0, 10, 0}, RigidbodyConstraints::None);
  Time::timeScale = 0;
  Step(30);
  EXPECT_EQ(b->transform().Position().y, 10.0f);
  // Velocity is checked as well as place, since gravity piling up during the pause would only show
  // as a jump once time runs again.
  EXPECT_EQ(b->velocity(), Vec3{});
  Time::timeScale = 1;
  Step(30);
  EXPECT_LT(b->transform().Position().y, 9.0f);
}

TEST_F(RigidBodyTest, CodeMovesTeleportTheBodyAndKinematicBodiesCarryOthers) {
  Floor();
  RigidBody* b = Box({0, 0.5f, 0});
  ASSERT_GT(SettleTicks({b}, 250), 0);
  b->transform().SetPosition({3, 4, 0});
  Ticks(1);
  // The body was asleep when its transform was written, so the write itself has to wake it, or it
  // would hang at y = 4. The X lock does not hold back such a move.
  EXPECT_FALSE(b->IsSleeping());
  EXPECT_NEAR(b->position().x, 3, 1e-5f);
  ASSERT_GT(SettleTicks({b}, 250), 0);
  EXPECT_NEAR(b->transform().Position().y, 0.5f, 0.03f);

  // A kinematic platform sweeps up with MovePosition and lifts the tile resting on it.
  RigidBody* platform = Box({8, 0.5f, 0}, RigidbodyConstraints::None, {3, 1, 3}, "Platform");
  platform->isKinematic = true;
  RigidBody* rider = Box({8, 1.5f, 0});
  ASSERT_GT(SettleTicks({rider}, 250), 0);
  // Twenty moves of 0.05, one per tick, raise the platform's centre from 0.5 to 1.5. Its top goes
  // from 1 to 2, which puts the rider's centre at 2.5.
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE(platform->MovePosition({8, 0.5f + 0.05f * static_cast<float>(i), 0}));
    Ticks(1);
  }
  EXPECT_NEAR(platform->transform().Position().y, 1.5f, 1e-4f);
  EXPECT_NEAR(rider->transform().Position().y, 2.5f, 0.05f);
}

// Nothing is called on the body between the assignment and the steps, so only the step can
// have picked the change up.
TEST_F(RigidBodyTest, SettingsAssignedWithoutAnyCallReachTheBodyAtTheNextStep) {
  struct Case {
    const char* what;
    RigidbodyConstraints locks;
    void (*change)(RigidBody*);
    bool falls;
  };
  const Case cases[] = {
      {"a lock added with |=", kColumnLocks, [](RigidBody* b) { b->constraints |= RigidBody::FreezePositionY; }, false},
      {"a lock lifted with &=", kColumnLocks | RigidBody::FreezePositionY,
       [](RigidBody* b) { b->constraints &= ~RigidBody::FreezePositionY; }, true},
      {"made kinematic", kColumnLocks, [](RigidBody* b) { b->isKinematic = true; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RigidBody* b = Box({0, 50, 0}, c.locks);
    // The bodies without a Y lock are already falling by now, so the change has to stop existing
    // motion and not just keep a still body still.
    Ticks(3);
    c.change(b);
    const float y0 = b->transform().Position().y;
    Ticks(5);
    // Even from rest, five ticks of free fall cover more than 0.05 units, far above the 1e-3
    // margin.
    EXPECT_EQ(b->transform().Position().y < y0 - 1e-3f, c.falls);
    Destroy(b->gameObject());
  }
}

TEST_F(RigidBodyTest, MovingAnAncestorCarriesTheBodiesBelow) {
  Physics::SetGravity({0, 0, 0});
  GameObject* top = GameObject::Create("Top");
  GameObject* middle = GameObject::Create("Middle", top);
  GameObject* g = GameObject::Create("Body", middle);
  g->transform().SetLocalPosition({1, 2, 0});
  RigidBody* b = g->AddComponent<RigidBody>();
  g->AddComponent<BoxCollider>()->size = {1, 1, 1};
  Ticks(1);
  top->transform().SetPosition({5, 0, 0});
  Ticks(1);
  EXPECT_NEAR(b->position().x, 6, 1e-5f);
  EXPECT_NEAR(g->transform().Position().x, 6, 1e-5f) << "the write-back keeps the new place";
  middle->transform().SetLocalPosition({0, 3, 0});
  Ticks(1);
  // Heights add up along the chain: 0 from the top, 3 from the middle and 2 from the body's own
  // object.
  EXPECT_NEAR(b->position().y, 5, 1e-5f);
}

TEST_F(RigidBodyTest, KinematicToggleFreezesAndReleases) {
  Floor();
  auto column = Column(0, 3);
  ASSERT_GT(SettleTicks(column, 250), 0);
  RigidBody* middle = column[1];
  middle->constraints = RigidbodyConstraints::FreezeAll;
  middle->isKinematic = true;
  // Held in place by the locked tile, the one above stays put even without the one below.
  Destroy(column[0]->gameObject());
  // 60 ticks are 1.2 s, ample time to drop the one unit that is now empty below.
  Ticks(60);
  EXPECT_NEAR(middle->transform().Position().y, 1.5f, 0.03f);
  EXPECT_NEAR(column[2]->transform().Position().y, 2.5f, 0.03f);
  middle->isKinematic = false;
  // Both holds must go: with FreezeAll still set, the tile would stay up even though it is no
  // longer kinematic.
  middle->constraints = kColumnLocks;
  std::vector<RigidBody*> rest = {middle, column[2]};
  ASSERT_GT(SettleTicks(rest, 300), 0);
  EXPECT_NEAR(middle->transform().Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(column[2]->transform().Position().y, 1.5f, 0.03f);
}

TEST_F(RigidBodyTest, BodyWithoutColliderIsOutOfTheWorld) {
  LogCapture log;
  GameObject* g = GameObject::Create("Bare");
  g->transform().SetPosition({0, 3, 0});
  auto* rb = g->AddComponent<RigidBody>();
  EXPECT_FALSE(rb->InWorld());
  EXPECT_FALSE(rb->AddForce({0, 1, 0}, ForceMode::Impulse));
  EXPECT_TRUE(log.ContainsPrefix("Physics: AddForce on Bare"));
  Ticks(5);
  EXPECT_EQ(g->transform().Position().y, 3.0f);
  // The collider arrives after the body and must bring it into the world at once, before a tick
  // has run.
  g->AddComponent<BoxCollider>();
  EXPECT_TRUE(rb->InWorld());
  Ticks(5);
  EXPECT_LT(g->transform().Position().y, 3.0f);
}

}  // namespace
}  // namespace velmora::test
