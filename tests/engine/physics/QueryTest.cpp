/*
 * Tests the overlap and raycast queries against scenes small enough to work out by hand. Static
 * boxes and a ball are placed at known positions, a sphere, box or ray is sent in, and the objects
 * returned are compared by pointer. Distances are chosen close to the deciding limit so that a
 * test on bounding boxes alone would give a different answer. The box against box routine is also
 * compared with Bullet's own distance solver on many random pairs, and further tests follow
 * moving, scaled, masked and inactive objects.
 */
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "PhysicsTestSupport.h"
#include "engine/physics/ShapeOverlap.h"
#include "engine/physics/SphereCollider.h"

namespace velmora::test {
namespace {

using QueryTest = PhysicsTest;

bool Has(const std::vector<GameObject*>& v, const GameObject* g) { return std::find(v.begin(), v.end(), g) != v.end(); }

// Tiles as the playfield lays them out: 1.05 apart in a row, 1.0 apart up a column.
struct Field {
  // Indexed by column, then row. The spacing does not depend on the size given to the constructor,
  // so smaller tiles just leave wider gaps.
  GameObject* at[5][3];
  explicit Field(float size = 1.0f) {
    for (int c = 0; c < 5; ++c)
      for (int r = 0; r < 3; ++r)
        at[c][r] = PhysicsTest::StaticBox({1.05f * static_cast<float>(c), 0.5f + static_cast<float>(r), 0}, {size, size, size},
                             "T" + std::to_string(c) + std::to_string(r));
  }
  Vec3 Center(int c, int r) const { return at[c][r]->transform().Position(); }
};

TEST_F(QueryTest, SphereFindsNeighboursButNotTilesTwoColumnsAway) {
  Field f;
  auto found = Physics::OverlapSphere(f.Center(2, 1), 0.8f);
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 3; ++r) {
      // The nearest corner of a diagonal tile is sqrt(0.55² + 0.5²) = 0.74 away, inside the radius
      // of 0.8. Two columns over, the nearest face is 2.1 - 0.5 = 1.6 away. All three rows lie
      // within one row of the centre.
      bool near = c >= 1 && c <= 3;  // the tile itself, beside, above, below and diagonal
      EXPECT_EQ(Has(found, f.at[c][r]), near) << "tile " << c << "," << r;
    }
  // Three columns by three rows; the exact count also rules out an object listed twice.
  EXPECT_EQ(found.size(), 9u);
  // The buffer form reuses the caller's vector and clears it first.
  std::vector<GameObject*> buffer = {f.at[0][0]};
  // The vector already holds the tile that will be found, so an appending query would return it
  // twice.
  Physics::OverlapSphere(f.Center(0, 0), 0.3f, buffer);
  EXPECT_EQ(buffer, std::vector<GameObject*>{f.at[0][0]});
}

// The candidates' bounding boxes overlap in every case here; only the exact shape test decides.
TEST_F(QueryTest, ShapesAreTestedExactlyNotByBounds) {
  GameObject* box = StaticBox({0, 0, 0}, {2, 2, 2});
  GameObject* ball = GameObject::Create("Ball");
  // Ten units from the box, so no query below can reach both shapes.
  ball->transform().SetPosition({10, 0, 0});
  ball->AddComponent<SphereCollider>()->radius = 1;
  struct Case {
    Vec3 center;
    float radius;
    GameObject* expected;
  };
  const Case cases[] = {
      {{1.5f, 1.5f, 0}, 0.70f, nullptr},   // off the box's edge: sqrt(0.5) away
      {{1.5f, 1.5f, 0}, 0.72f, box},
      {{1.6f, 0, 0}, 0.6f, box},           // touching a face counts
      {{11.2f, 1.2f, 0}, 0.6f, nullptr},  // diagonal gap to the ball: 1.697 - 1 > 0.6
      {{11.2f, 1.2f, 0}, 0.75f, ball},
  };
  for (const Case& c : cases) {
    auto found = Physics::OverlapSphere(c.center, c.radius);
    EXPECT_EQ(found.size(), c.expected ? 1u : 0u) << c.center.x << "," << c.center.y << " r " << c.radius;
    // The size check above does not stop the test, so an empty result must be kept away from
    // found[0].
    if (c.expected && !found.empty()) {
      EXPECT_EQ(found[0], c.expected);
    }
  }
}

TEST_F(QueryTest, OrientedBoxFollowsItsRotation) {
  GameObject* a = StaticBox({0, 0, 0});
  GameObject* b = StaticBox({1.5f, 1.5f, 0});
  GameObject* c = StaticBox({1.5f, 0, 0});
  GameObject* d = StaticBox({0, 1.5f, 0});
  // A thin slab along the diagonal between a and b.
  Vec3 center{0.75f, 0.75f, 0};
  // Turned by 45 degrees, the long half extent of 1.2 reaches 0.85 along both axes, from about
  // -0.1 to 1.6, and so into a and b. The nearest corners of c and d are 0.35 from the diagonal,
  // far more than the half thickness of 0.05.
  Vec3 half{1.2f, 0.05f, 0.5f};
  auto diagonal = Physics::OverlapBox(center, half, Quat::Euler(0, 0, 45));
  EXPECT_TRUE(Has(diagonal, a));
  EXPECT_TRUE(Has(diagonal, b));
  EXPECT_FALSE(Has(diagonal, c));
  EXPECT_FALSE(Has(diagonal, d));
  // Unturned, the slab fills heights 0.70 to 0.80, between the lower boxes' tops at 0.5 and the
  // upper boxes' undersides at 1.0.
  EXPECT_TRUE(Physics::OverlapBox(center, half, Quat::Identity()).empty());
  auto other = Physics::OverlapBox(center, half, Quat::Euler(0, 0, 135));
  EXPECT_TRUE(Has(other, c));
  EXPECT_TRUE(Has(other, d));
  EXPECT_FALSE(Has(other, a));
  // A rotated body is tested in its own frame too: a box turned 45 degrees reaches 0.707 out.
  GameObject* turned = StaticBox({10, 0, 0});
  turned->transform().SetRotation(Quat::Euler(0, 0, 45));
  EXPECT_TRUE(Has(Physics::OverlapBox({10.68f, 0, 0}, {0.02f, 0.02f, 0.02f}), turned));
  // This point is inside the turned box's bounds, which reach 0.707 on both axes, but beyond its
  // slanted side: even the nearest corner has offsets adding up to 1.01, more than 0.707.
  EXPECT_FALSE(Has(Physics::OverlapBox({10.6f, 0.45f, 0}, {0.02f, 0.02f, 0.02f}), turned));
}

// Random oriented boxes against Bullet's own distance between convex shapes.
TEST_F(QueryTest, BoxBoxAgreesWithBulletOnRandomPairs) {
  // A fixed seed repeats the same pairs from run to run, so the pair number in a failure message
  // can be found again.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1, 1), size(0.1f, 1.0f);
  auto randomQuat = [&] { return Quat(unit(rng), unit(rng), unit(rng), unit(rng)).Normalized(); };
  int overlapping = 0, separate = 0;
  for (int i = 0; i < 2000; ++i) {
    // The second centre ranges twice as far as the first, which gives a mix of overlapping and
    // separate pairs.
    Vec3 c1{unit(rng), unit(rng), unit(rng)}, c2{unit(rng) * 2, unit(rng) * 2, unit(rng) * 2};
    Vec3 h1{size(rng), size(rng), size(rng)}, h2{size(rng), size(rng), size(rng)};
    Quat q1 = randomQuat(), q2 = randomQuat();
    btBoxShape a(btVector3(h1.x, h1.y, h1.z)), b(btVector3(h2.x, h2.y, h2.z));
    a.setMargin(0);
    b.setMargin(0);
    // Bullet keeps a box's dimensions reduced by its collision margin, and setMargin rewrites
    // them. Setting them last makes the solver measure the full half extents.
    a.setImplicitShapeDimensions(btVector3(h1.x, h1.y, h1.z));
    b.setImplicitShapeDimensions(btVector3(h2.x, h2.y, h2.z));
    btVoronoiSimplexSolver simplex;
    // GJK measures the gap between separate shapes; this solver supplies the depth once they
    // overlap, reported as a negative distance.
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&a, &b, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = btTransform(btQuaternion(q1.x, q1.y, q1.z, q1.w), btVector3(c1.x, c1.y, c1.z));
    in.m_transformB = btTransform(btQuaternion(q2.x, q2.y, q2.z, q2.w), btVector3(c2.x, c2.y, c2.z));
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    // No result from the solver is counted as an overlap.
    float distance = out.m_hasResult ? out.m_distance : -1.0f;
    if (std::fabs(distance) < 1e-3f) continue;  // too close to call in single precision
    bool expected = distance < 0;
    ASSERT_EQ(ShapeOverlap::BoxBox(c1, q1, h1, c2, q2, h2), expected) << "pair " << i << " distance " << distance;
    (expected ? overlapping : separate)++;
  }
  // Both outcomes were exercised.
  EXPECT_GT(overlapping, 200);
  EXPECT_GT(separate, 200);
}

TEST_F(QueryTest, QueriesFollowMovingBodiesScaleAndLayerMask) {
  Floor();
  RigidBody* falling = Box({0, 5, 0});
  Ticks(30);
  Vec3 p = falling->transform().Position();
  // Thirty ticks drop the box by about 1.8. Below 4.0 its top is under 4.5, so the query at the
  // starting place must find it gone.
  ASSERT_LT(p.y, 4.0f);
  EXPECT_TRUE(Has(Physics::OverlapSphere(p, 0.1f), falling->gameObject()));
  EXPECT_FALSE(Has(Physics::OverlapSphere({0, 5, 0}, 0.1f), falling->gameObject()));

  GameObject* big = StaticBox({10, 5, 0});
  big->transform().SetLocalScale({2, 2, 2});
  Ticks(1);
  // The point at 10.9 lies inside only because of the scale: a unit box ends at 10.5, the doubled
  // one at 11.
  EXPECT_TRUE(Has(Physics::OverlapSphere({10.9f, 5, 0}, 0.05f), big));
  big->layer = 11;
  Ticks(1);
  // The mask has one bit per layer; this one admits every layer except 11, and the next admits 11
  // alone.
  EXPECT_FALSE(Has(Physics::OverlapSphere({10.9f, 5, 0}, 0.05f, ~(1u << 11)), big));
  EXPECT_TRUE(Has(Physics::OverlapSphere({10.9f, 5, 0}, 0.05f, 1u << 11), big));
  // Inactive objects are out of the world.
  big->SetActive(false);
  // No tick comes between the change and the query: deactivating and activating take effect at
  // once.
  EXPECT_TRUE(Physics::OverlapSphere({10.9f, 5, 0}, 0.05f).empty());
  big->SetActive(true);
  EXPECT_TRUE(Has(Physics::OverlapSphere({10.9f, 5, 0}, 0.05f), big));
}

TEST_F(QueryTest, RaycastAnswersTheNearestHit) {
  GameObject* near = StaticBox({3, 0, 0}, {1, 1, 1}, "Near");
  GameObject* far = StaticBox({6, 0, 0}, {1, 1, 1}, "Far");
  StaticBox({9, 0, 0}, {1, 1, 1}, "Farthest");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {2, 0, 0}, 100, hit));
  EXPECT_EQ(hit.gameObject, near);
  EXPECT_EQ(hit.collider, near->GetComponent<BoxCollider>());
  // The direction has length 2, yet the distance is in world units: the near face stands at 3 -
  // 0.5 = 2.5.
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
  // The reach of 2.0 ends short of the face at 2.5, and the next ray points away from the boxes.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 2.0f, hit));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {-1, 0, 0}, 100, hit));
  near->layer = 4;
  Ticks(1);
  // With layer 4 masked out, the ray passes through the nearer box and reports the one behind it.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 100, hit, ~(1u << 4)));
  EXPECT_EQ(hit.gameObject, far);
}

}  // namespace
}  // namespace velmora::test
