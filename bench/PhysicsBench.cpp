// Physics costs: one step of a field of resting tiles (all asleep, the steady state between
// moves), and one sphere query of the kind the match check makes per tile.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace velmora {
namespace {

// Splits a running tile number into column (i / kRows) and height (i % kRows). Tile 20 is in
// column 2, row 2, and starts at x 2.1, y 2.54.
constexpr int kRows = 9;

// A clean engine with `count` tiles settled in columns of nine; answers the tiles.
std::vector<RigidBody*> RestingField(int count) {
  Log::SetStderr(false);
  auto dir = std::filesystem::temp_directory_path() / "velmora-physics-bench";
  std::filesystem::create_directories(dir);
  App::InitForTests(dir.string());
  GameObject* floor = GameObject::Create("Floor");
  // The box is 1 high and centred at -0.5, so its top face lies at y = 0, half a unit below the
  // centres of the lowest tiles.
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {200, 1, 10};
  std::vector<RigidBody*> tiles;
  for (int i = 0; i < count; ++i) {
    GameObject* g = GameObject::Create("Tile");
    g->transform().SetPosition({1.05f * static_cast<float>(i / kRows), 0.5f + 1.02f * static_cast<float>(i % kRows), 0});
    auto* rb = g->AddComponent<RigidBody>();
    // Only vertical movement is left free, so a column cannot lean or topple while it settles.
    rb->constraints = RigidBody::FreezePositionX | RigidBody::FreezePositionZ | RigidBody::FreezeRotation;
    g->AddComponent<BoxCollider>();
    tiles.push_back(rb);
  }
  PhysicsSystem* physics = World::Get().GetSystem<PhysicsSystem>();
  // Stops at the first tick with no body awake and gives up after 1000, so a caller that needs
  // rest has to check AwakeCount itself.
  for (int t = 0; t < 1000 && physics->AwakeCount() > 0; ++t) World::Get().Frame(Time::fixedDeltaTime);
  return tiles;
}

void BM_PhysicsStepResting(benchmark::State& state) {
  auto tiles = RestingField(static_cast<int>(state.range(0)));
  PhysicsSystem* physics = World::Get().GetSystem<PhysicsSystem>();
  // After SkipWithError the timing loop runs no iterations, so a field still moving is never
  // reported as a resting one.
  if (physics->AwakeCount() != 0) state.SkipWithError("field did not come to rest");
  // Calls the physics system directly instead of World::Frame, which keeps the other systems out
  // of the timing.
  for (auto _ : state) physics->FixedStep(Time::fixedDeltaTime);
  state.counters["awake"] = physics->AwakeCount();
  World::Get().Reset();
}
// 63 tiles make 7 full columns; 200 make 22 full columns and one of 2.
BENCHMARK(BM_PhysicsStepResting)->Arg(63)->Arg(200);

void BM_OverlapSphere(benchmark::State& state) {
  auto tiles = RestingField(63);
  std::vector<Vec3> centers;
  // Positions are gathered before the timing, so the loop pays for the query and not for transform
  // lookups.
  for (auto* t : tiles) centers.push_back(t->transform().Position());
  std::vector<GameObject*> found;
  size_t i = 0, total = 0;
  for (auto _ : state) {
    Physics::OverlapSphere(centers[i], 0.8f, found);
    total += found.size();
    benchmark::DoNotOptimize(found.data());
    // Steps through the centres in turn and wraps from 62 to 0, so edge and inner tiles both count
    // towards the average.
    i = i + 1 == centers.size() ? 0 : i + 1;
  }
  // kAvgIterations divides the sum by the iterations, giving the mean number of objects found per
  // query.
  state.counters["found"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
  World::Get().Reset();
}
BENCHMARK(BM_OverlapSphere);

}  // namespace
}  // namespace velmora
