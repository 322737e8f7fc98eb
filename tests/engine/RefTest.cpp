// Weak references read absent from the moment their target is destroyed.
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

struct Base : Component {
  int value = 7;
};
struct Derived : Base {};

using Refs = EngineTest;

TEST_F(Refs, ReadAbsentAtOnceForTheObjectItsChildrenAndComponents) {
  auto* root = GameObject::Create("Root");
  auto* child = GameObject::Create("Child", root);
  auto* comp = child->AddComponent<Derived>();
  Ref<GameObject> rootRef = root, childRef = child;
  Ref<Derived> compRef = comp;
  Ref<Base> baseRef = compRef;
  ASSERT_TRUE(rootRef && childRef && compRef && baseRef);
  EXPECT_EQ(baseRef->value, 7);
  Destroy(root);
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(baseRef.Get(), nullptr);
  // The memory outlives the frame's remaining calls, so the raw pointer is still readable here.
  EXPECT_TRUE(comp->Destroyed());
  Step(2);
  EXPECT_FALSE(rootRef);
  EXPECT_EQ(Ref<Base>(compRef).Get(), nullptr) << "a copy of a dead ref is dead";
}

TEST_F(Refs, ComponentDestroyLeavesObjectRefAlive) {
  auto* g = GameObject::Create("G");
  auto* c = g->AddComponent<Base>();
  Ref<GameObject> objRef = g;
  Ref<Base> compRef = c;
  Destroy(c);
  EXPECT_FALSE(compRef);
  EXPECT_TRUE(objRef);
  Step();
  EXPECT_EQ(objRef->GetComponent<Base>(), nullptr);
}

TEST_F(Refs, ResetAndEquality) {
  auto* g = GameObject::Create("G");
  Ref<GameObject> a = g, b = g, none;
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == g);
  EXPECT_FALSE(a == none);
  a.Reset();
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
}

}  // namespace
}  // namespace velmora::test
