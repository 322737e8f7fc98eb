/*
 * Runs the two kinds of requirement counter from their real templates and checks what a collection
 * does to the count, the coins and the fulfilled event. A test makes a counter, emits collected
 * tiles of a type, steps the engine and reads the raises that the fixture's two subscriptions have
 * gathered. The chained counter pays coin by coin as they arrive, so its tests step time before
 * they add up; the stack pays in a single raise at once. Tests clear coinRaises between
 * collections, while fulfilled keeps growing to show that a counter is met once.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UI.h"
#include "game/goals/RequirementCounterChained.h"
#include "game/goals/RequirementCounterStack.h"
#include "game/play/EventDispatcher.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// A camera and the level coin display the flying coins head for.
class CounterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    cam->transform().SetPosition({0, 0, -12});
    GameObject* overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
    UI::CreateElement("LevelCoins", overlay);
    EventDispatcher::ReceivedCoins.Subscribe(this, [this](int n) { coinRaises.push_back(n); });
    EventDispatcher::RequirementFulfilled.Subscribe(this, [this](const Sprite* s) { fulfilled.push_back(s); });
  }
  // The sprite and the amount are set before the first step, so the counter starts with them: a
  // stack made with 4 has its 4 stones when this returns.
  template <class T>
  T* Make(const char* templ, const char* type, int amount) {
    GameObject* g = Assets::Instantiate(templ, {0, 6, 0}, Quat::Identity());
    T* c = g->GetComponent<T>();
    c->SetSprite(Assets::GetSprite(type));
    c->remaining = amount;
    Step(1);
    return c;
  }
  // Adding up the raises makes both counters comparable, as one raises once per coin and the other
  // once per collection.
  int CoinsPaid() const {
    int sum = 0;
    for (int n : coinRaises) sum += n;
    return sum;
  }
  std::vector<int> coinRaises;
  std::vector<const Sprite*> fulfilled;
};

TEST_F(CounterTest, ChainedPaysOneCoinPerArrivalAndIsMetOnce) {
  auto* c = Make<RequirementCounterChained>("RequirementCounter", "gem-red", 10);
  ASSERT_TRUE(c->text);
  EXPECT_EQ(c->text->text, "10");

  // Capturing starts only after Make, so the count set there is not among the lines and exactly
  // one write is expected for this collection.
  LogCapture log;
  EventDispatcher::EmitTilesCollected("gem-red", 3);
  EXPECT_EQ(c->remaining(), 7);
  EXPECT_EQ(c->text->text, "7");
  EXPECT_EQ(log.Count("RCC: set remaining: 7"), 1) << "a collection writes the count through remaining";
  EXPECT_TRUE(coinRaises.empty()) << "coins pay when they arrive, not at once";
  StepSeconds(1.5);
  // The template's bonus per squared tile, whatever the level scenes tune it to.
  const int k = c->coinAdditionalMultiplier;
  ASSERT_GT(k, 0);
  // The pay grows with the square of the tiles counted: 3 tiles give 9 coins times the multiplier,
  // and the 7 counted below give 49 times it.
  EXPECT_EQ(CoinsPaid(), k * 3 * 3);
  EXPECT_EQ(coinRaises.size(), static_cast<size_t>(k * 3 * 3)) << "one raise per arriving coin";
  EXPECT_TRUE(fulfilled.empty());

  coinRaises.clear();
  EventDispatcher::EmitTilesCollected("gem-red", 12);
  StepSeconds(1.5);
  EXPECT_EQ(CoinsPaid(), k * 7 * 7) << "only the 7 still required are paid";
  std::vector<std::string> counts;
  for (const std::string& t : log.Texts())
    if (t.starts_with("RCC: set remaining: ")) counts.push_back(t);
  ASSERT_FALSE(counts.empty());
  // Collecting 12 with 7 left ends at 0, not at -5; the last logged write shows that the count was
  // cut before it was stored.
  EXPECT_EQ(counts.back(), "RCC: set remaining: 0");
  ASSERT_EQ(fulfilled.size(), 1u);
  EXPECT_EQ(fulfilled[0]->name, "gem-red");
  EXPECT_EQ(c->remaining(), 0);

  auto* part = c->transform().Find("RequiredPart")->gameObject()->GetComponent<RigidBody>();
  EXPECT_TRUE(part->useGravity);
  EXPECT_EQ(part->constraints, RigidbodyConstraints::None);
  // The camera stands at z -12 and the counter at z 0, so a positive z speed leads away from the
  // camera.
  EXPECT_GT(part->velocity().z, 0) << "the part drops away from the viewer";

  coinRaises.clear();
  EventDispatcher::EmitTilesCollected("gem-red", 4);
  StepSeconds(1.5);
  EXPECT_EQ(CoinsPaid(), 0);
  EXPECT_EQ(fulfilled.size(), 1u);
}

TEST_F(CounterTest, OnlyTheCounterOfTheCollectedTypeCounts) {
  struct Case {
    const char* counterType;
    const char* collected;
    int remainingAfter;
  };
  // Types must match exactly: a joker does not count for a red counter, only for a joker counter,
  // where 2 of 5 leave 3.
  const Case cases[] = {
      {"gem-red", "gem-blue", 5},
      {"gem-red", "gem-joker", 5},
      {"gem-joker", "gem-joker", 3},
  };
  for (const Case& k : cases) {
    auto* chained = Make<RequirementCounterChained>("RequirementCounter", k.counterType, 5);
    auto* stack = Make<RequirementCounterStack>("RequirementCounterStack", k.counterType, 5);
    coinRaises.clear();
    EventDispatcher::EmitTilesCollected(k.collected, 2);
    StepSeconds(1.5);
    SCOPED_TRACE(std::string(k.counterType) + " <- " + k.collected);
    EXPECT_EQ(chained->remaining(), k.remainingAfter);
    EXPECT_EQ(stack->remaining(), k.remainingAfter);
    // A count still at 5 means that nothing was collected, so nothing is paid. Otherwise both
    // counters heard the same event, and the sum holds 4 coins times each one's multiplier.
    EXPECT_EQ(CoinsPaid(), k.remainingAfter == 5 ? 0 : (chained->coinAdditionalMultiplier + stack->coinAdditionalMultiplier) * 2 * 2);
    Destroy(chained->gameObject());
    Destroy(stack->gameObject());
    Step(1);
  }
}

TEST_F(CounterTest, StackPaysAtOnceDropsFrontStonesAndTurns) {
  auto* c = Make<RequirementCounterStack>("RequirementCounterStack", "gem-green", 4);
  ASSERT_EQ(c->stones.size(), 4u);
  EXPECT_EQ(c->transform().ChildCount(), 4) << "the pattern is gone";
  GameObject* front = c->stones[0].Get();
  GameObject* second = c->stones[1].Get();
  // The stones are fetched now because the collection takes the front ones out of the list, after
  // which index 0 is the former third stone.
  GameObject* third = c->stones[2].Get();
  Vec3 counterStart = c->transform().Position();

  Vec3 thirdBefore = third->transform().Position();
  EventDispatcher::EmitTilesCollected("gem-green", 2);
  const int k = c->coinAdditionalMultiplier;
  ASSERT_GT(k, 0);
  ASSERT_EQ(coinRaises.size(), 1u);
  EXPECT_EQ(coinRaises[0], k * 2 * 2);
  EXPECT_EQ(c->stones.size(), 2u);
  EXPECT_TRUE(front->GetComponent<RigidBody>()->useGravity);
  EXPECT_TRUE(second->GetComponent<RigidBody>()->useGravity);
  EXPECT_FALSE(third->GetComponent<RigidBody>()->useGravity);

  StepSeconds(0.3);
  float midway = c->transform().EulerAngles().z;
  // After 0.3 s the turn has covered about 15 degrees, so the angle is near 345. The second 0.3 s
  // passes the 0.48 s needed, and the turn must stop at 360 - 24 = 336.
  EXPECT_GT(midway, 336.5f) << "24 degrees at 50 per second take 0.48 s";
  StepSeconds(0.3);
  EXPECT_NEAR(c->transform().EulerAngles().z, 336, 0.05f);
  // The counter shifts by the gap between its original front position and the third stone's place
  // before the collection, hence thirdBefore is read before the event.
  Vec3 expected = c->originalPosition - thirdBefore + counterStart;
  EXPECT_NEAR(Vec3::Distance(c->transform().Position(), expected), 0, 1e-4f)
      << "the stack moves so that the new front stone stands where the first one started";

  coinRaises.clear();
  EventDispatcher::EmitTilesCollected("gem-green", 5);
  ASSERT_EQ(coinRaises.size(), 1u);
  EXPECT_EQ(coinRaises[0], k * 2 * 2) << "only the 2 still required are paid";
  EXPECT_TRUE(c->stones.empty());
  ASSERT_EQ(fulfilled.size(), 1u);
  EventDispatcher::EmitTilesCollected("gem-green", 1);
  EXPECT_EQ(fulfilled.size(), 1u);
  EXPECT_EQ(coinRaises.size(), 1u);
}

TEST_F(CounterTest, AnUncollectedSignStillSwings) {
  auto* c = Make<RequirementCounterChained>("RequirementCounter", "gem-red", 5);
  ASSERT_TRUE(c->counterRb);
  // The largest speed over all steps is kept, because a swinging sign stands still for a moment at
  // each turning point and a single reading could hit that.
  float moved = 0;
  for (int i = 0; i < 600; ++i) {
    Step(1);
    moved = std::max(moved, c->counterRb->angularVelocity().Length());
  }
  EXPECT_GT(moved, 0.0f);
  EXPECT_TRUE(coinRaises.empty());
}

}  // namespace
}  // namespace velmora::test
