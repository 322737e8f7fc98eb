// Placement: local and world position, rotation, scale, parenting and paths.
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using Transforms = EngineTest;

// Compares component by component, without wrapping angles: 359.99 does not match 0, so expected
// angles must lie on the same side of the turn as the result.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Equal rotations, whatever the sign of the quaternion.
void ExpectSameRotation(Quat a, Quat b) { EXPECT_NEAR(std::fabs(Quat::Dot(a, b)), 1.0f, 1e-4f); }

TEST_F(Transforms, EulerDegreesRoundTripIntoZeroTo360) {
  struct Case {
    Vec3 in, out;
  };
  // Negative angles and full turns come back within one turn: -90 gives 270, 370 gives 10, 720
  // gives 0. x stays short of 90, where y and z turn about the same axis and the angles are no
  // longer unique.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},          {{30, 40, 50}, {30, 40, 50}},   {{0, 0, -90}, {0, 0, 270}},
      {{-10, 0, 0}, {350, 0, 0}},      {{0, 370, 0}, {0, 10, 0}},      {{10, 200, 300}, {10, 200, 300}},
      {{0, 0, 720}, {0, 0, 0}},        {{80, 45, 0}, {80, 45, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    Vec3 e = Quat::Euler(c.in).EulerAngles();
    for (float v : {e.x, e.y, e.z}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LT(v, 360.0f);
    }
    // Compares the rotations as well as the angles, since different angle triples can describe the
    // same rotation.
    ExpectSameRotation(Quat::Euler(e), Quat::Euler(c.in));
    ExpectNear(e, c.out, 1e-2f);
  }
}

TEST_F(Transforms, EulerAppliesZThenXThenY) {
  // A point on the x axis: Z 90 takes it to +y, then X 90 to +z, then Y 90 to +x again.
  ExpectNear(Quat::Euler(90, 90, 90) * Vec3(1, 0, 0), {1, 0, 0});
  // One axis at a time pins the direction of each turn, which the combined case alone would not.
  ExpectNear(Quat::Euler(0, 0, 90) * Vec3(1, 0, 0), {0, 1, 0});
  ExpectNear(Quat::Euler(0, 90, 0) * Vec3(0, 0, 1), {1, 0, 0});
}

TEST_F(Transforms, WorldPlacementUnderARotatedScaledParent) {
  auto* p = GameObject::Create("P");
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetEulerAngles({0, 0, 90});
  p->transform().SetLocalScale({2, 2, 2});
  auto* c = GameObject::Create("C", p);
  c->transform().SetLocalPosition({1, 0, 0});
  // The local (1, 0, 0) is scaled to (2, 0, 0), turned by 90 degrees to (0, 2, 0), then moved by
  // the parent's (10, 0, 0).
  ExpectNear(c->transform().Position(), {10, 2, 0});
  ExpectNear(c->transform().LossyScale(), {2, 2, 2});
  ExpectNear(c->transform().EulerAngles(), {0, 0, 90});
  c->transform().SetPosition({10, 4, 0});
  // The same steps backwards: (10, 4, 0) less the parent's position is (0, 4, 0), turned back (4,
  // 0, 0), halved (2, 0, 0).
  ExpectNear(c->transform().LocalPosition(), {2, 0, 0});
  ExpectNear(p->transform().InverseTransformPoint(p->transform().TransformPoint({3, 4, 5})), {3, 4, 5});
  c->transform().SetRotation(Quat::Identity());
  // To face straight in the world, the child must undo the parent's 90 degrees: -90, reported as
  // 270.
  ExpectNear(c->transform().LocalEulerAngles(), {0, 0, 270});
}

TEST_F(Transforms, ReparentKeepsWorldPlacementUnlessTold) {
  auto* p = GameObject::Create("P");
  p->transform().SetPosition({5, 5, 0});
  p->transform().SetEulerAngles({0, 0, 45});
  p->transform().SetLocalScale({2, 2, 2});
  auto* c = GameObject::Create("C");
  c->transform().SetPosition({1, 2, 3});
  c->transform().SetEulerAngles({0, 30, 0});
  c->transform().SetParent(&p->transform());
  ExpectNear(c->transform().Position(), {1, 2, 3});
  ExpectSameRotation(c->transform().Rotation(), Quat::Euler(0, 30, 0));
  // World scale stays 1 under a parent scaled by 2, so the local scale has to become one half.
  ExpectNear(c->transform().LossyScale(), {1, 1, 1});
  auto* d = GameObject::Create("D");
  d->transform().SetLocalPosition({1, 0, 0});
  // With false the local values stay and the object moves in the world: (1, 0, 0) lands near
  // (6.41, 6.41, 0).
  d->transform().SetParent(&p->transform(), false);
  ExpectNear(d->transform().LocalPosition(), {1, 0, 0});
  ExpectNear(d->transform().Position(), p->transform().TransformPoint({1, 0, 0}));
  c->transform().SetParent(nullptr);
  ExpectNear(c->transform().Position(), {1, 2, 3});
  // Only D is left, as C was detached above.
  EXPECT_EQ(p->transform().ChildCount(), 1);
}

TEST_F(Transforms, FindsChildrenByPath) {
  auto* root = GameObject::Create("Dialog");
  auto* image = GameObject::Create("Image", root);
  auto* sparks = GameObject::Create("Sparks", image);
  EXPECT_EQ(root->transform().Find("Image/Sparks"), &sparks->transform());
  EXPECT_EQ(root->transform().Find("Image"), &image->transform());
  EXPECT_EQ(root->transform().Find("Sparks"), nullptr) << "only direct paths";
  EXPECT_EQ(root->transform().Find("Image/Nothing"), nullptr);
  EXPECT_EQ(root->transform().GetChild(0), &image->transform());
  EXPECT_EQ(root->transform().GetChild(1), nullptr);
  EXPECT_EQ(root->transform().GetChild(-1), nullptr);
}

TEST_F(Transforms, RefusesCyclesAndDestroyedParents) {
  auto* a = GameObject::Create("A");
  auto* b = GameObject::Create("B", a);
  // B is already below A, so this would close a loop with no root, and a walk up the parents would
  // not end.
  a->transform().SetParent(&b->transform());
  EXPECT_EQ(a->transform().Parent(), nullptr);
  EXPECT_EQ(b->transform().Parent(), &a->transform());
  auto* gone = GameObject::Create("Gone");
  Destroy(gone);
  LogCapture log;
  // Destroy takes effect at the end of the frame, so Gone can still be reached here, yet it must
  // already be refused as a parent.
  b->transform().SetParent(&gone->transform());
  EXPECT_EQ(b->transform().Parent(), &a->transform());
  EXPECT_TRUE(log.ContainsPrefix("SetParent: Gone is destroyed"));
  Step();  // Gone is freed; b must not point at it
  EXPECT_EQ(b->transform().Parent(), &a->transform());
}

TEST_F(Transforms, MovingUnderAnInactiveParentDeactivates) {
  auto* hidden = GameObject::Create("Hidden");
  hidden->SetActive(false);
  auto* c = GameObject::Create("C");
  c->transform().SetParent(&hidden->transform());
  // C's own active flag was never cleared. It is inactive through its parent alone, so leaving the
  // parent is enough to bring it back.
  EXPECT_FALSE(c->ActiveInHierarchy());
  c->transform().SetParent(nullptr);
  EXPECT_TRUE(c->ActiveInHierarchy());
}

}  // namespace
}  // namespace velmora::test
