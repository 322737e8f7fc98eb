#pragma once
// Small builders for physics scenes: unit tiles, a floor, a settle loop.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "support/EngineFixture.h"

namespace velmora::test {

class PhysicsTest : public EngineTest {
 public:
  static constexpr RigidbodyConstraints kColumnLocks =
      RigidBody::FreezePositionX | RigidBody::FreezePositionZ | RigidBody::FreezeRotation;

  // Frames of exactly one physics tick each.
  static void Ticks(int n) { Step(n, Time::fixedDeltaTime); }

  static GameObject* Floor(float y = 0) {
    GameObject* g = GameObject::Create("Floor");
    g->transform().SetPosition({0, y - 0.5f, 0});
    g->AddComponent<BoxCollider>()->size = {40, 1, 40};
    return g;
  }

  static RigidBody* Box(Vec3 p, RigidbodyConstraints locks = kColumnLocks, Vec3 size = {1, 1, 1},
                        const std::string& name = "Box") {
    GameObject* g = GameObject::Create(name);
    g->transform().SetPosition(p);
    auto* rb = g->AddComponent<RigidBody>();
    rb->constraints = locks;
    g->AddComponent<BoxCollider>()->size = size;
    return rb;
  }

  static GameObject* StaticBox(Vec3 p, Vec3 size = {1, 1, 1}, const std::string& name = "Block") {
    GameObject* g = GameObject::Create(name);
    g->transform().SetPosition(p);
    g->AddComponent<BoxCollider>()->size = size;
    return g;
  }

  // A column of tiles dropped with small gaps onto the floor, bottom first.
  static std::vector<RigidBody*> Column(float x, int n, float gap = 0.1f) {
    std::vector<RigidBody*> out;
    for (int i = 0; i < n; ++i)
      out.push_back(Box({x, 0.5f + static_cast<float>(i) * (1.0f + gap), 0}, kColumnLocks, {1, 1, 1},
                        "Tile" + std::to_string(i)));
    return out;
  }

  static bool AtRest(const RigidBody* b) {
    return b->velocity().SqrLength() == 0.0f && b->angularVelocity().SqrLength() == 0.0f;
  }
  static bool AllAtRest(const std::vector<RigidBody*>& bodies) {
    for (auto* b : bodies)
      if (!AtRest(b)) return false;
    return true;
  }
  // Ticks until every body reads exactly zero velocity; answers the ticks taken, or -1.
  static int SettleTicks(const std::vector<RigidBody*>& bodies, int limit) {
    for (int t = 1; t <= limit; ++t) {
      Ticks(1);
      if (AllAtRest(bodies)) return t;
    }
    return -1;
  }
};

}  // namespace velmora::test
