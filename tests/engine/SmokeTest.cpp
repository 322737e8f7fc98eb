/*
 * Checks the basic frame loop: a component added before stepping gets one Update per frame, the
 * first frame included.
 */
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

struct Counter : Component {
  int updates = 0;
  void Update() override { ++updates; }
};

using Smoke = EngineTest;

TEST_F(Smoke, ComponentUpdatesEachFrameAfterStart) {
  auto* g = GameObject::Create("A");
  auto* c = g->AddComponent<Counter>();
  Step(3);
  EXPECT_EQ(c->updates, 3);
}

}  // namespace
}  // namespace velmora::test
