/*
 * Checks when contacts are reported, to whom, and what handlers may do. Components attached to the
 * boxes receive OnCollisionEnter after the physics step and record or change the world; the tests
 * then compare counts, names and resting heights. Layers and triggers are covered by letting tiles
 * fall through or land on one another. The last test goes the other way and calls the physics
 * functions from inside Bullet's step, where they must be refused.
 */
#include "PhysicsTestSupport.h"
#include "engine/physics/PhysicsImpl.h"

namespace velmora::test {
namespace {

// Records each start of contact and the other object's name in order of arrival. steppingSeen
// stays true once a single call has come while the physics world was stepping.
struct ContactCounter : Component {
  int starts = 0;
  std::vector<std::string> others;
  bool steppingSeen = false;
  void OnCollisionEnter(GameObject* other) override {
    ++starts;
    others.push_back(other->name);
    steppingSeen = steppingSeen || PhysicsSystem::Current()->Stepping();
  }
};

using ContactTest = PhysicsTest;

TEST_F(ContactTest, OneStartOfContactIsOneCallOnBothObjects) {
  GameObject* floor = Floor();
  auto* floorCount = floor->AddComponent<ContactCounter>();
  RigidBody* b = Box({0, 3, 0});
  auto* count = b->gameObject()->AddComponent<ContactCounter>();
  ASSERT_GT(SettleTicks({b}, 300), 0);
  Ticks(100);  // resting contact, awake and then asleep, does not repeat the call
  EXPECT_EQ(count->starts, 1);
  EXPECT_EQ(floorCount->starts, 1);
  EXPECT_EQ(count->others, std::vector<std::string>{"Floor"});
  EXPECT_EQ(floorCount->others, std::vector<std::string>{"Box"});
  EXPECT_FALSE(count->steppingSeen);

  // Lifted clear and landing again is a second start.
  ASSERT_TRUE(b->AddForce({0, 6, 0}, ForceMode::VelocityChange));
  // Ten ticks of 0.02 s at 6 units per second, less gravity, lift the box by about 1 from its rest
  // at 0.5, clear of the floor.
  Ticks(10);
  EXPECT_GT(b->transform().Position().y, 1.0f);
  EXPECT_EQ(count->starts, 1);
  ASSERT_GT(SettleTicks({b}, 300), 0);
  EXPECT_EQ(count->starts, 2);
  EXPECT_EQ(floorCount->starts, 2);
}

TEST_F(ContactTest, ColumnNeighboursTouchOnceAndRowNeighboursNever) {
  Floor();
  auto left = Column(0, 3);
  // Tiles are 1 wide, so a spacing of 1.05 leaves a gap of 0.05 between the columns.
  auto right = Column(1.05f, 3);
  // Column names its tiles Tile0, Tile1 and so on in both columns; renaming these lets the loop at
  // the end tell a sideways contact from one within the column.
  for (auto* b : right) b->gameObject()->name = "Right";
  std::vector<ContactCounter*> counters;
  for (auto* b : left) counters.push_back(b->gameObject()->AddComponent<ContactCounter>());
  std::vector<RigidBody*> all = left;
  all.insert(all.end(), right.begin(), right.end());
  ASSERT_GT(SettleTicks(all, 300), 0);
  Ticks(50);
  // Bottom: floor and the tile above; middle: below and above; top: below.
  EXPECT_EQ(counters[0]->starts, 2);
  EXPECT_EQ(counters[1]->starts, 2);
  EXPECT_EQ(counters[2]->starts, 1);
  // The order is fixed by the layout: the bottom tile is created resting on the floor, while Tile1
  // first has to fall through a gap of 0.1.
  EXPECT_EQ(counters[0]->others, (std::vector<std::string>{"Floor", "Tile1"}));
  for (auto* c : counters)
    for (auto& name : c->others) EXPECT_NE(name, "Right");
}

struct Demolisher : Component {
  void OnCollisionEnter(GameObject* other) override {
    // Handlers run after the step: changing the world here is allowed.
    if (auto* rb = other->GetComponent<RigidBody>()) rb->AddForce({0, 0, 1}, ForceMode::Impulse);
    Destroy(other);
    Destroy(gameObject());
  }
};

TEST_F(ContactTest, HandlersMayDestroyBothObjectsAndTouchTheWorld) {
  Floor()->AddComponent<ContactCounter>();
  RigidBody* a = Box({0, 1.5f, 0}, RigidbodyConstraints::None);
  a->gameObject()->AddComponent<Demolisher>();
  RigidBody* b = Box({0, 0.5f, 0}, RigidbodyConstraints::None);
  // A Ref reads as false once its object is destroyed, so it can be tested after the ticks where
  // the raw pointers could not.
  Ref<GameObject> ra = a->gameObject(), rb = b->gameObject();
  LogCapture log;
  Ticks(30);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(log.ContainsPrefix("Physics:"));
}

TEST_F(ContactTest, LayerTableDecidesWhatCollides) {
  EXPECT_TRUE(Physics::GetLayerCollision(9, 11));
  struct Case {
    bool collide;
    float expectedTopY;  // where the falling tile ends
  };
  // Where the layers collide, the falling tile lands on the lower one at 1.5. Where they do not,
  // it passes through and rests on the floor at 0.5, in the same space as the lower tile.
  for (Case c : {Case{true, 1.5f}, Case{false, 0.5f}}) {
    SCOPED_TRACE(c.collide);
    World::Get().DestroyAll();
    Physics::SetLayerCollision(9, 11, c.collide);
    // Asked in the reverse order, because a layer pair has no direction.
    EXPECT_EQ(Physics::GetLayerCollision(11, 9), c.collide);
    EXPECT_TRUE(Physics::GetLayerCollision(9, 9));
    Floor();
    RigidBody* lower = Box({0, 0.5f, 0});
    lower->gameObject()->layer = 11;
    RigidBody* upper = Box({0, 3, 0});
    upper->gameObject()->layer = 9;
    auto* count = upper->gameObject()->AddComponent<ContactCounter>();
    Ticks(100);
    EXPECT_NEAR(upper->transform().Position().y, c.expectedTopY, 0.05f);
    EXPECT_EQ(count->others.front(), c.collide ? "Box" : "Floor");
  }
  // A layer change at run time takes effect at the next tick.
  Physics::SetLayerCollision(9, 11, false);
  World::Get().DestroyAll();
  Floor();
  RigidBody* lower = Box({0, 0.5f, 0});
  lower->gameObject()->layer = 11;
  RigidBody* upper = Box({0, 1.5f, 0});
  ASSERT_GT(SettleTicks({lower, upper}, 300), 0);
  upper->gameObject()->layer = 9;
  // The upper tile was at rest on the lower one. The new layer must end that support and let it
  // sink to the floor.
  Ticks(60);
  EXPECT_NEAR(upper->transform().Position().y, 0.5f, 0.05f);

  LogCapture log;
  // An index outside the table is refused with a warning when setting, and answers false when
  // asked.
  Physics::SetLayerCollision(32, 0, false);
  EXPECT_TRUE(log.ContainsPrefix("Physics: no such layer pair 32, 0"));
  EXPECT_FALSE(Physics::GetLayerCollision(-1, 3));
}

TEST_F(ContactTest, TriggersLetBodiesThroughButReportTheStart) {
  GameObject* zone = StaticBox({0, 2, 0}, {4, 1, 4}, "Zone");
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  // isTrigger is a plain field, so the collider has to be told after it is assigned.
  zone->GetComponent<BoxCollider>()->ShapeChanged();
  auto* zoneCount = zone->AddComponent<ContactCounter>();
  Floor();
  RigidBody* b = Box({0, 5, 0});
  ASSERT_GT(SettleTicks({b}, 300), 0);
  // The zone spans 1.5 to 2.5 in height. A box resting at 0.5 has its top at 1.0, so it went all
  // the way through.
  EXPECT_NEAR(b->transform().Position().y, 0.5f, 0.03f);
  EXPECT_EQ(zoneCount->starts, 1);
}

// Nothing of the game runs inside the Bullet step; a tick callback stands in for code that would.
TEST_F(ContactTest, WorldChangesDuringTheStepAreRefused) {
  // The flags start true, so they turn false only if the callback ran and the calls were refused.
  struct Probe {
    RigidBody* body;
    int calls = 0;
    bool forceAccepted = true, moveAccepted = true;
  } probe{Box({0, 5, 0}, RigidbodyConstraints::None)};
  auto& world = PhysicsSystem::Current()->impl().world;
  // Bullet takes a plain function pointer here, so the lambda cannot capture; the probe travels as
  // the world's user info.
  world.setInternalTickCallback(
      [](btDynamicsWorld* w, btScalar) {
        auto* p = static_cast<Probe*>(w->getWorldUserInfo());
        ++p->calls;
        p->forceAccepted = p->body->AddForce({0, 100, 0}, ForceMode::Impulse);
        p->moveAccepted = p->body->MovePosition({9, 9, 9});
        Physics::SetGravity({0, 50, 0});
      },
      &probe);
  LogCapture log;
  Ticks(1);
  // The probe is a local, so the world must drop the callback and its pointer before any later
  // tick.
  world.setInternalTickCallback(nullptr);
  EXPECT_EQ(probe.calls, 1);
  EXPECT_FALSE(probe.forceAccepted);
  EXPECT_FALSE(probe.moveAccepted);
  EXPECT_TRUE(log.Contains("Physics: AddForce refused while the physics world steps"));
  EXPECT_TRUE(log.Contains("Physics: SetGravity refused while the physics world steps"));
  EXPECT_EQ(Physics::gravity(), Vec3(0, -9.81f, 0));
  // One tick of ordinary gravity leaves about -0.2. Had the impulse of 100 been taken, the
  // velocity would be well above zero.
  EXPECT_LT(probe.body->velocity().y, 0.0f);
  // After the step the same calls go through.
  EXPECT_TRUE(probe.body->AddForce({0, 100, 0}, ForceMode::Impulse));
  EXPECT_GT(probe.body->velocity().y, 50.0f);
}

}  // namespace
}  // namespace velmora::test
