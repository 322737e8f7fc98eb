// Frame costs of a full 9 x 11 field: at rest, and while a collection of 10 tiles sends 100
// coins flying; the bare Bullet step of the same bodies without game code; the match check of
// a full field that holds no match (the full scan).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/play/EventDispatcher.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"
#include "game/playfield/FlyToUI.h"
#include "game/playfield/TileSpawner.h"

namespace velmora {
namespace {

constexpr int kW = 9, kH = 11;
constexpr float kFrame = 0.02f;  // one physics tick per frame

std::shared_ptr<Level> FieldLevel() {
  auto level = std::make_shared<Level>();
  level->index = 0;
  level->fieldSize = {kW, kH};
  for (const char* n : {"gem-red", "gem-blue", "gem-green", "gem-yellow"}) level->enabledTiles.push_back(Assets::GetSprite(n));
  return level;
}

void FreshWorld() {
  static std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / "velmora-bench";
    std::filesystem::create_directories(d);
    return d.string();
  }();
  Log::SetStderr(false);
  EventDispatcher::ClearAll();
  App::InitForTests(dir);
  Random::Seed(7);
}

void Floor() {
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().SetPosition({5, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {40, 1, 4};
}

// A full field filled by the real spawner and left to come to rest.
TileSpawner* SettledField() {
  FreshWorld();
  Floor();
  auto* spawner = GameObject::Create("GameManager")->AddComponent<TileSpawner>();
  spawner->level = FieldLevel();
  for (int i = 0; i < 600; ++i) World::Get().Frame(kFrame);
  return spawner;
}

void BM_FieldFrameAtRest(benchmark::State& state) {
  SettledField();
  std::vector<GameObject*> tiles;
  FieldQuery::TaggedTiles(tiles);
  if (tiles.size() != static_cast<size_t>(kW * kH)) state.SkipWithError("field not full");
  for (auto _ : state) World::Get().Frame(kFrame);
  state.counters["tiles"] = static_cast<double>(tiles.size());
  World::Get().Reset();
}
BENCHMARK(BM_FieldFrameAtRest)->Unit(benchmark::kMicrosecond);

// A collection as the level controller makes it: 10 tiles pulled, 10 x 10 coins flying for 1 s.
void Collect(std::vector<Ref<GameObject>>& coins) {
  std::vector<GameObject*> tiles;
  FieldQuery::TaggedTiles(tiles);
  for (int i = 0; i < 10 && i < static_cast<int>(tiles.size()); ++i) {
    GameObject* t = tiles[static_cast<size_t>(i) * 9 % tiles.size()];
    Vec3 p = t->transform().Position();
    t->GetComponent<ClickHandler>()->Pull();
    for (int k = 0; k < 10; ++k) {
      GameObject* coin = Assets::Instantiate("Coin");
      coin->transform().SetPosition(p + Vec3{Random::Range(-0.5f, 0.5f), Random::Range(-0.5f, 0.5f), -0.2f});
      coin->GetComponent<FlyToUI>()->SetTargetPosition({4, 14, -1});
      coins.emplace_back(coin);
    }
  }
}

void BM_FieldFrameCoinsInFlight(benchmark::State& state) {
  SettledField();
  std::vector<Ref<GameObject>> coins;
  long flying = 0, frames = 0;
  for (auto _ : state) {
    if (frames % 50 == 0) {
      // A new collection each second, once the last one's coins have arrived.
      state.PauseTiming();
      coins.clear();
      Collect(coins);
      state.ResumeTiming();
    }
    World::Get().Frame(kFrame);
    ++frames;
    state.PauseTiming();
    for (auto& c : coins) flying += c ? 1 : 0;
    state.ResumeTiming();
  }
  state.counters["coins"] = benchmark::Counter(static_cast<double>(flying), benchmark::Counter::kAvgIterations);
  coins.clear();
  World::Get().Reset();
}
BENCHMARK(BM_FieldFrameCoinsInFlight)->Unit(benchmark::kMicrosecond);

// The same 99 boxes and floor in Bullet alone, with the tiles' column locks and the engine's
// sleep tuning, at rest.
void BM_BareBulletStep(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity({0, -9.81f, 0});

  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  auto add = [&](btCollisionShape* shape, float mass, btVector3 pos) {
    shapes.emplace_back(shape);
    btTransform t;
    t.setIdentity();
    t.setOrigin(pos);
    motions.push_back(std::make_unique<btDefaultMotionState>(t));
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, motions.back().get(), shape, inertia);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* b = bodies.back().get();
    if (mass > 0) {
      b->setLinearFactor({0, 1, 0});
      b->setAngularFactor({0, 0, 0});
      b->setSleepingThresholds(0.8f, 1.0f);
      b->setCcdMotionThreshold(0.5f);
      b->setCcdSweptSphereRadius(0.4f);
    }
    world.addRigidBody(b);
  };
  add(new btBoxShape({20, 0.5f, 2}), 0, {5, -0.5f, 0});
  for (int c = 0; c < kW; ++c)
    for (int r = 0; r < kH; ++r)
      add(new btBoxShape({0.5f, 0.5f, 0.5f}), 1, {1.05f * c + 0.01f, 0.5f + r, 0});
  for (int i = 0; i < 600; ++i) world.stepSimulation(kFrame, 1, kFrame);
  for (auto _ : state) world.stepSimulation(kFrame, 1, kFrame);
  for (auto& b : bodies) world.removeRigidBody(b.get());
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond);

// A resting full field coloured so that no two neighbours match: every tile is queried.
void BM_MatchCheckFullField(benchmark::State& state) {
  FreshWorld();
  Floor();
  auto* spawner = GameObject::Create("GameManager")->AddComponent<TileSpawner>();
  spawner->level = FieldLevel();
  const char* colours[] = {"gem-red", "gem-blue", "gem-green", "gem-yellow"};
  for (int c = 0; c < kW; ++c)
    for (int r = 0; r < kH; ++r) {
      GameObject* t = Assets::Instantiate("Tile");
      t->transform().SetPosition({1.05f * c + 0.01f, 0.5f + r, 0});
      t->transform().Find("Image")->gameObject()->GetComponent<SpriteRenderer>()->sprite =
          Assets::GetSprite(colours[(c % 2) * 2 + (r % 2)]);
    }
  // The field is full, so the spawner's own fill cycles find nothing to do.
  for (int i = 0; i < 200; ++i) World::Get().Frame(kFrame);
  bool any = true;
  for (auto _ : state) {
    any = spawner->HasMatches();
    benchmark::DoNotOptimize(any);
  }
  if (any) state.SkipWithError("the field was expected to hold no match");
  World::Get().Reset();
}
BENCHMARK(BM_MatchCheckFullField)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
