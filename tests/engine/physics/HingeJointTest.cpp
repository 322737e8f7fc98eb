#include <algorithm>
#include <cmath>

#include "PhysicsTestSupport.h"
#include "engine/Random.h"
#include "engine/physics/HingeJoint.h"

namespace velmora::test {
namespace {

constexpr float kSpacing = 1.35f;

struct Chain {
  std::vector<RigidBody*> stones;  // [0] is the fixed top stone
  std::vector<HingeJoint*> hinges;  // hinges[i] holds stones[i + 1] below stones[i]
};

// A fixed stone with four stones hung below it, each by a hinge at the gap between them.
Chain HangChain(Vec3 top, int hanging = 4) {
  Chain c;
  for (int i = 0; i <= hanging; ++i) {
    RigidBody* s = PhysicsTest::Box(top - Vec3(0, kSpacing * static_cast<float>(i), 0), RigidbodyConstraints::None,
                                    {1, 1, 1}, "Stone" + std::to_string(i));
    c.stones.push_back(s);
  }
  c.stones[0]->constraints = RigidbodyConstraints::FreezeAll;
  c.stones[0]->useGravity = false;
  for (int i = 0; i < hanging; ++i) {
    auto* h = c.stones[static_cast<size_t>(i)]->gameObject()->AddComponent<HingeJoint>();
    h->anchor = {0, -kSpacing / 2, 0};
    h->axis = {1, 0, 0};
    h->SetConnectedBody(c.stones[static_cast<size_t>(i) + 1]);
    c.hinges.push_back(h);
  }
  return c;
}

using HingeJointTest = PhysicsTest;

TEST_F(HingeJointTest, ChainSwaysUnderGustsThenHangsStillWithoutDrift) {
  Chain c = HangChain({0, 10, 0});
  // Some drag, or an undamped pendulum swings for minutes.
  for (auto* s : c.stones) s->drag = s->angularDrag = 0.5f;
  for (auto* h : c.hinges) EXPECT_TRUE(h->Active());
  float maxStretch = 0, maxSideways = 0;
  auto measure = [&] {
    for (size_t i = 1; i < c.stones.size(); ++i) {
      Vec3 p = c.stones[i]->transform().Position(), q = c.stones[i - 1]->transform().Position();
      maxStretch = std::max(maxStretch, std::fabs(Vec3::Distance(p, q) - kSpacing));
      maxSideways = std::max(maxSideways, std::fabs(p.x));
    }
  };
  // Gusts away from the viewer on a few ticks, as the chained stones get; they swing about X.
  float swing = 0;
  for (int t = 0; t < 300; ++t) {
    if (t % 50 == 0)
      for (size_t i = 1; i < c.stones.size(); ++i) c.stones[i]->AddForce({0, 0, Random::Range(20.0f, 40.0f)});
    Ticks(1);
    measure();
    swing = std::max(swing, std::fabs(c.stones[4]->transform().Position().z));
  }
  EXPECT_GT(swing, 0.2f) << "the gusts should have moved the chain";
  std::vector<RigidBody*> hanging(c.stones.begin() + 1, c.stones.end());
  int settle = SettleTicks(hanging, 2000);
  EXPECT_GT(settle, 0) << "the chain never came to rest";
  for (int i = 0; i < 100; ++i) {
    Ticks(10);
    measure();
  }
  EXPECT_LT(maxStretch, 0.03f);
  EXPECT_LT(maxSideways, 0.01f);
  EXPECT_EQ(c.stones[0]->transform().Position(), Vec3(0, 10, 0));
  for (size_t i = 1; i < c.stones.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(AtRest(c.stones[i]));
    // At rest straight below the top stone, not frozen mid-swing.
    EXPECT_LT(std::fabs(c.stones[i]->transform().Position().z), 0.05f);
  }
}

TEST_F(HingeJointTest, LosingTheConnectedBodyDropsTheStonesBelowOnly) {
  Chain c = HangChain({0, 10, 0});
  Ticks(20);
  Ref<RigidBody> s1 = c.stones[1], s3 = c.stones[3], s4 = c.stones[4];
  HingeJoint* upper = c.hinges[1];  // holds stone 2
  Destroy(c.stones[2]->gameObject());
  EXPECT_EQ(upper->connectedBody(), nullptr);
  EXPECT_FALSE(upper->Active());
  Ticks(50);
  ASSERT_TRUE(s1 && s3 && s4);
  EXPECT_NEAR(s1->transform().Position().y, 10 - kSpacing, 0.03f);
  EXPECT_LT(s3->transform().Position().y, 10 - 3 * kSpacing - 5);
  // Stone 3 and 4 fall together: their own hinge still holds.
  EXPECT_NEAR(Vec3::Distance(s3->transform().Position(), s4->transform().Position()), kSpacing, 0.05f);
  // Cleared on purpose, the hinge pins its stone to the world point under the anchor.
  EXPECT_TRUE(upper->SetConnectedBody(nullptr));
  EXPECT_TRUE(upper->Active());
  Destroy(c.hinges[0]);
  Ticks(50);
  EXPECT_NEAR(s1->transform().Position().y, 10 - kSpacing, 0.05f);
  EXPECT_NEAR(s1->transform().Position().x, 0, 0.05f);
}

// However the link is cut, the stone below is let go and nothing dangles.
TEST_F(HingeJointTest, CuttingTheLinkAnyWayDropsTheStoneBelow) {
  struct Case {
    const char* name;
    void (*cut)(Chain&);
  };
  const Case cases[] = {
      {"hinge component destroyed", [](Chain& c) { Destroy(c.hinges[0]); }},
      {"hinge disabled", [](Chain& c) { c.hinges[0]->SetEnabled(false); }},
      {"owner object destroyed", [](Chain& c) { Destroy(c.stones[0]->gameObject()); }},
      {"owner body component destroyed", [](Chain& c) { Destroy(c.stones[0]); }},
      {"middle stone deactivated", [](Chain& c) { c.stones[1]->gameObject()->SetActive(false); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    World::Get().DestroyAll();
    Chain c = HangChain({0, 10, 0}, 2);
    Ticks(10);
    Ref<RigidBody> last = c.stones[2];
    k.cut(c);
    Ticks(40);
    ASSERT_TRUE(last);
    EXPECT_LT(last->transform().Position().y, 10 - 2 * kSpacing - 3);
  }
}

TEST_F(HingeJointTest, LimitsBoundTheSwing) {
  Physics::SetGravity({-9.81f, 0, 0});
  for (bool limited : {false, true}) {
    SCOPED_TRACE(limited);
    World::Get().DestroyAll();
    RigidBody* s = Box({0, 10, 0}, RigidbodyConstraints::None);
    auto* h = s->gameObject()->AddComponent<HingeJoint>();
    h->anchor = {0, 1, 0};
    h->axis = {0, 0, 1};
    h->useLimits = limited;
    h->minAngle = -30;
    h->maxAngle = 30;
    float a = 0;
    for (int t = 0; t < 150; ++t) {
      Ticks(1);
      a = std::max(a, std::fabs(h->angle()));
    }
    if (limited)
      EXPECT_LT(a, 33.0f);
    else
      EXPECT_GT(a, 80.0f);
  }
}

}  // namespace
}  // namespace velmora::test
