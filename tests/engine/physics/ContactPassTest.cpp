// The contact pass reads only the pairs a step can have changed. Here it is held, step by step,
// to a pass over every manifold Bullet holds: in the game's own level scenes under the automatic
// player, and around the edges of waking, sleeping, leaving and coming back.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PhysicsTestSupport.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/SphereCollider.h"
#include "content/GameOptions.h"
#include "game/play/LevelHandOff.h"
#include "game/play/LevelSceneFixture.h"

namespace velmora::test {
namespace {

// After each Bullet step (and before the engine's pass of it) a pass over every manifold works out
// the pairs in contact, and the engine's list left by the step before is compared with it. Equal
// lists every step mean equal starts, the pairs in contact now that were not before, and so the
// same enter calls in the same order.
class FullContactPass {
 public:
  explicit FullContactPass(PhysicsSystem& physics) : impl_(physics.impl()), expected_(impl_.inContact) {
    impl_.world.setInternalTickCallback(&FullContactPass::AfterStep, this, false);
  }
  ~FullContactPass() { impl_.world.setInternalTickCallback(nullptr, nullptr, false); }
  FullContactPass(const FullContactPass&) = delete;
  FullContactPass& operator=(const FullContactPass&) = delete;

  // Checks the last step's pass too; answers the first step whose pass differed, or 0.
  int FirstDifference() {
    Compare();
    return firstDifference_;
  }
  int steps = 0;
  int starts = 0;
  int stepsAhead = 0;  // steps in which Bullet made contacts ahead of a fast body

 private:
  static void AfterStep(btDynamicsWorld* w, btScalar) { static_cast<FullContactPass*>(w->getWorldUserInfo())->Step(); }

  void Compare() {
    if (firstDifference_ == 0 && impl_.inContact != expected_) firstDifference_ = steps;
  }

  void Step() {
    Compare();
    ++steps;
    std::map<std::uint64_t, PairState> pairs;
    const ContactDispatcher& d = impl_.dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
      const btPersistentManifold& m = *d.getManifoldByIndexInternal(i);
      const std::uint64_t key = PairKey(static_cast<std::uint32_t>(m.getBody0()->getUserIndex()),
                                        static_cast<std::uint32_t>(m.getBody1()->getUserIndex()));
      pairs.try_emplace(key, PairState{key}).first->second.Add(m);
    }
    stepsAhead += impl_.world.PredictiveManifolds().size() > 0 ? 1 : 0;
    std::vector<std::uint64_t> next;
    for (const auto& [key, pair] : pairs) {
      const bool was = std::binary_search(expected_.begin(), expected_.end(), key);
      if (pair.points && (was || pair.touching)) next.push_back(key);
      starts += pair.touching && !was ? 1 : 0;
    }
    expected_.swap(next);
  }

  PhysicsSystem::Impl& impl_;
  std::vector<std::uint64_t> expected_;
  int firstDifference_ = 0;
};

using ContactPassInPlay = LevelSceneTest;

TEST_F(ContactPassInPlay, LevelsPlayedByTheAutomaticPlayerFindWhatAFullPassFinds) {
  // The first chapter level with each kind of content that moves tiles in its own way.
  struct Case {
    const char* what;
    std::function<bool(const Level&)> has;
  } cases[] = {
      {"the first level", [](const Level&) { return true; }},
      {"specials placed on the field", [](const Level& l) { return !l.positionedTiles.empty(); }},
      {"frozen tiles", [](const Level& l) { return !l.frozenTileIndices.empty(); }},
      {"chained tiles", [](const Level& l) { return !l.chainedTileIndices.empty(); }},
      {"its own scene", [](const Level& l) { return l.SceneToLoad() != "GamePlay"; }},
  };
  int ahead = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level level;
    int index = 0;
    for (; index < 28; ++index) {
      ASSERT_TRUE(LevelHandOff::LoadLevel(index, level));
      if (c.has(level)) break;
    }
    ASSERT_LT(index, 28);
    World::Get().Reset();
    App::InitForTests(DataDir());
    Random::Seed(5);
    Profile();
    Prefs::SetString("currentlevel", level.ToJsonString());
    // The scene as the game's --autoplay builds it: the player and its answers to dialogs.
    GameOptions::autoplay = true;
    const bool loaded = SceneManager::LoadSceneImmediate(level.SceneToLoad());
    GameOptions::autoplay = false;
    ASSERT_TRUE(loaded);
    FullContactPass pass(*PhysicsSystem::Current());
    StepSeconds(60);
    EXPECT_EQ(pass.FirstDifference(), 0) << "of " << pass.steps << " steps";
    EXPECT_GT(pass.steps, 1000);
    EXPECT_GT(pass.starts, 200);
    ahead += pass.stepsAhead;
  }
  EXPECT_GT(ahead, 0) << "no level made Bullet's contacts ahead of a fast tile";
}

using ContactPassAtTheEdges = PhysicsTest;

TEST_F(ContactPassAtTheEdges, ChangesToSleepingBodiesFindWhatAFullPassFinds) {
  // A field at rest: two columns on a floor, a static block beside them. Each case changes it
  // between two steps; the steps after must agree with a full pass.
  struct Scene {
    GameObject* floor;
    GameObject* block;
    std::vector<RigidBody*> left, right;
  };
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
  } cases[] = {
      {"a sleeper woken", [](Scene& s) { s.left[1]->WakeUp(); }},
      {"a falling body put to sleep",
       [](Scene& s) {
         s.left[2]->AddForce({0, 4, 0}, ForceMode::VelocityChange);
         Ticks(3);
         s.left[2]->Sleep();
       }},
      {"a sleeper teleported away and back",
       [](Scene& s) {
         Transform& t = s.right[2]->transform();
         const Vec3 at = t.Position();
         t.SetPosition(at + Vec3(0, 3, 0));
         Ticks(1);
         t.SetPosition(at);
       }},
      {"a sleeper moved onto a new layer", [](Scene& s) { s.left[0]->gameObject()->layer = 9; }},
      {"a layer that stops meeting the floor",
       [](Scene& s) {
         s.right[0]->gameObject()->layer = 9;
         Ticks(1);
         Physics::SetLayerCollision(9, 0, false);
       }},
      {"a sleeper made kinematic and back",
       [](Scene& s) {
         s.left[1]->isKinematic = true;
         Ticks(2);
         s.left[1]->isKinematic = false;
       }},
      {"the floor taken away", [](Scene& s) { Destroy(s.floor); }},
      {"the static block moved under a column",
       [](Scene& s) { s.block->transform().SetPosition(s.right[0]->transform().Position() + Vec3(0, -0.6f, 0)); }},
      {"a sleeper's shape changed",
       [](Scene& s) {
         s.left[0]->GetComponent<BoxCollider>()->size = {1, 1.2f, 1};
         s.left[0]->GetComponent<BoxCollider>()->ShapeChanged();
       }},
      {"a sleeper destroyed", [](Scene& s) { Destroy(s.left[1]->gameObject()); }},
      {"a sleeper's collider turned off and on",
       [](Scene& s) {
         s.right[1]->GetComponent<BoxCollider>()->SetEnabled(false);
         Ticks(2);
         s.right[1]->GetComponent<BoxCollider>()->SetEnabled(true);
       }},
      {"a fast ball dropped onto a column",
       [](Scene& s) {
         GameObject* g = GameObject::Create("Ball");
         g->transform().SetPosition(s.left.back()->transform().Position() + Vec3(0, 6, 0));
         g->AddComponent<SphereCollider>()->radius = 0.3f;
         auto* rb = g->AddComponent<RigidBody>();
         rb->collisionDetectionMode = CollisionDetectionMode::ContinuousDynamic;
         rb->SetVelocity({0, -40, 0});
       }},
  };
  int starts = 0, ahead = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World::Get().Reset();
    App::InitForTests(DataDir());
    Physics::SetLayerCollision(9, 0, true);
    FullContactPass pass(*PhysicsSystem::Current());
    Scene s{Floor(), StaticBox({5, 0.5f, 0}), Column(0, 3), Column(1.05f, 3)};
    std::vector<RigidBody*> all = s.left;
    all.insert(all.end(), s.right.begin(), s.right.end());
    ASSERT_GT(SettleTicks(all, 400), 0);
    Ticks(60);  // asleep
    c.change(s);
    Ticks(150);
    EXPECT_EQ(pass.FirstDifference(), 0) << "of " << pass.steps << " steps";
    starts += pass.starts;
    ahead += pass.stepsAhead;
  }
  Physics::SetLayerCollision(9, 0, true);
  EXPECT_GT(starts, 0);
  EXPECT_GT(ahead, 0) << "no case made Bullet's contacts ahead of a fast body";
}

}  // namespace
}  // namespace velmora::test
