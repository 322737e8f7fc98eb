// Weak references read absent from the moment their target is destroyed.
#include <vector>

#include "engine/Storage.h"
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

// Objects, components and lifetime tokens are recycled storage: what a new object gets may be
// exactly what a destroyed one had, and a Ref kept from the old one must not see the new one.
TEST_F(Refs, StayAbsentWhenANewObjectTakesTheFreedStorage) {
  auto make = [] {
    GameObject* g = GameObject::Create("Reused");
    g->AddComponent<Derived>();
    return g;
  };
  GameObject* old = make();
  Derived* oldComp = old->GetComponent<Derived>();
  Ref<GameObject> oldRef = old;
  Ref<Derived> oldCompRef = oldComp;
  Destroy(old);
  Step();  // released
  std::vector<Ref<GameObject>> made;
  GameObject* again = nullptr;
  for (int i = 0; i < 64 && !again; ++i) {
    GameObject* g = make();
    made.emplace_back(g);
    if (g == old) again = g;
  }
  if (SceneStorageReuses()) {
    ASSERT_NE(again, nullptr) << "the freed object's storage was never handed out again";
    EXPECT_EQ(again->GetComponent<Derived>(), oldComp) << "nor its component's";
  }
  EXPECT_FALSE(oldRef);
  EXPECT_FALSE(oldCompRef);
  for (auto& r : made) EXPECT_FALSE(oldRef == r.Get());
  EXPECT_EQ(Ref<Base>(oldCompRef).Get(), nullptr);
  for (auto& r : made) ASSERT_TRUE(r) << "a new object reads alive";

  // Tokens freed once their last Ref goes are recycled too: a recycled one starts alive, and
  // dies with its new object only.
  oldRef.Reset();
  oldCompRef.Reset();
  for (auto& r : made) Destroy(r.Get());
  Step();
  for (auto& r : made) EXPECT_FALSE(r);
  made.clear();
  GameObject* first = make();
  GameObject* second = make();
  Ref<GameObject> firstRef = first, secondRef = second;
  Ref<Derived> secondComp = second->GetComponent<Derived>();
  ASSERT_TRUE(firstRef && secondRef && secondComp);
  Destroy(first);
  EXPECT_FALSE(firstRef);
  EXPECT_TRUE(secondRef);
  EXPECT_TRUE(secondComp);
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
