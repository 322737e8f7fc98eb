// Costs of a field of tiles at 63, 200, 800 and 3,000 tiles, each next to what Bullet alone costs
// for the same bodies:
//   - a frame at rest (every body asleep) against a bare step of the same sleeping bodies;
//   - a field in play (a scripted sequence of collections, refills and bombs, played in the
//     game's level scene through its level controller) against a bare world replaying the
//     bodies and events that play produced (BulletMirror);
//   - filling an empty field, and refilling ten cells of a full one;
//   - the two match checks over a full field holding no match (every tile is looked at).
// Each "in play" iteration is one move and the 0.8 s of game time after it (48 frames, 40
// physics steps); each "at rest" iteration is 0.1 s (6 frames, 5 steps), so the times of the
// two arms compare directly. Counters: allocations per frame, bodies awake at iteration ends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "BenchSupport.h"
#include "BulletMirror.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/play/GameManager.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"
#include "game/playfield/TileSpawner.h"

namespace velmora::bench {
namespace {

constexpr int kMoveFrames = 48;  // 0.8 s: a quick player
constexpr int kRestFrames = 6;   // 0.1 s
constexpr int kWarmFrames = 6;
constexpr unsigned kPlaySeed = 11;

int MovesFor(int tiles) { return tiles <= 200 ? 30 : tiles <= 800 ? 16 : 10; }

// A move as a player makes one, through the level controller: a group of two to seven
// neighbouring tiles of one type collected (coins fly, the first four fly to their counter, the
// rest turn into bombs), or, every fourth move, one of the field's bombs set off.
void Move(int move) {
  // Kept from move to move: what the benchmark's player allocates is not the game's.
  static std::vector<GameObject*> tiles, group, near;
  FieldQuery::TaggedTiles(tiles);
  if (tiles.empty()) return;
  if (move % 4 == 3) {
    for (GameObject* t : tiles)
      if (Bomb* b = t->GetComponent<Bomb>(); b && !b->isExploding) {
        b->Explode(0);
        return;
      }
  }
  auto selectable = [](GameObject* g) {
    auto* c = g->GetComponent<ClickHandler>();
    return c && c->isSelectable() && !c->beingCollected && c->type() ? c : nullptr;
  };
  GameObject* first = tiles[static_cast<size_t>(Random::Range(0, static_cast<int>(tiles.size())))];
  ClickHandler* firstClick = selectable(first);
  if (!firstClick) return;
  const int wanted = Random::Range(2, 8);
  group.assign(1, first);
  for (size_t i = 0; i < group.size() && static_cast<int>(group.size()) < wanted; ++i) {
    FieldQuery::OverlapSphere(group[i]->transform().Position(), 0.8f, near);
    for (GameObject* g : near) {
      ClickHandler* c = selectable(g);
      if (!c || c->type() != firstClick->type() || std::find(group.begin(), group.end(), g) != group.end()) continue;
      if (static_cast<int>(group.size()) < wanted) group.push_back(g);
    }
  }
  GameManager::Instance()->CollectTiles(group);
}

void Frames(int n) {
  for (int i = 0; i < n; ++i) World::Get().Frame(kFrame);
}

void Report(benchmark::State& state, std::uint64_t allocations, long frames, double awakeSum, long samples) {
  state.counters["allocs/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  state.counters["awake"] = samples ? awakeSum / static_cast<double>(samples) : 0;
}

// ---- at rest ----

void BM_FieldFrameAtRest(benchmark::State& state) {
  const FieldSize size = SizeFor(static_cast<int>(state.range(0)));
  if (!SettledField(size)) return state.SkipWithError("the field never came to rest");
  Frames(kWarmFrames);
  const std::uint64_t before = Allocations();
  RecordAllocationStacks(true);
  long frames = 0;
  for (auto _ : state) {
    Frames(kRestFrames);
    frames += kRestFrames;
  }
  RecordAllocationStacks(false);
  const std::uint64_t allocations = Allocations() - before;
  Report(state, allocations, frames, PhysicsSystem::Current()->AwakeCount(), 1);
  state.counters["tiles"] = static_cast<double>(Tiles().size());
  World::Get().Reset();
}
BENCHMARK(BM_FieldFrameAtRest)->Arg(63)->Arg(200)->Arg(800)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_BulletStepAtRest(benchmark::State& state) {
  const FieldSize size = SizeFor(static_cast<int>(state.range(0)));
  if (!SettledField(size)) return state.SkipWithError("the field never came to rest");
  BulletTrace trace;
  trace.Attach(*PhysicsSystem::Current());
  while (trace.Steps() == 0) World::Get().Frame(kFrame);
  trace.Detach();
  BareWorld bare(trace);
  bare.Step();
  for (auto _ : state)
    for (int i = 0; i < kRestFrames * 5 / 6; ++i) bare.StepAgain();
  state.counters["awake"] = bare.AwakeCount();
  World::Get().Reset();
}
BENCHMARK(BM_BulletStepAtRest)->Arg(63)->Arg(200)->Arg(800)->Arg(3000)->Unit(benchmark::kMicrosecond);

// ---- in play ----

void BM_FieldInPlay(benchmark::State& state) {
  const int tiles = static_cast<int>(state.range(0));
  if (!SettledField(SizeFor(tiles))) return state.SkipWithError("the field never came to rest");
  Random::Seed(kPlaySeed);
  Frames(kWarmFrames);
  std::uint64_t allocations = 0;
  long frames = 0, samples = 0;
  double awake = 0;
  int move = 0;
  for (auto _ : state) {
    const std::uint64_t before = Allocations();
    RecordAllocationStacks(true);
    Move(move++);
    Frames(kMoveFrames);
    RecordAllocationStacks(false);
    allocations += Allocations() - before;
    frames += kMoveFrames;
    state.PauseTiming();
    awake += PhysicsSystem::Current()->AwakeCount();
    ++samples;
    state.ResumeTiming();
  }
  Report(state, allocations, frames, awake, samples);
  World::Get().Reset();
}
BENCHMARK(BM_FieldInPlay)->Arg(63)->Iterations(MovesFor(63))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldInPlay)->Arg(200)->Iterations(MovesFor(200))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldInPlay)->Arg(800)->Iterations(MovesFor(800))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldInPlay)->Arg(3000)->Iterations(MovesFor(3000))->Unit(benchmark::kMicrosecond);

void BM_BulletInPlay(benchmark::State& state) {
  const int tiles = static_cast<int>(state.range(0));
  if (!SettledField(SizeFor(tiles))) return state.SkipWithError("the field never came to rest");
  // The same play as BM_FieldInPlay, recorded outside the timing.
  Random::Seed(kPlaySeed);
  BulletTrace trace;
  trace.Attach(*PhysicsSystem::Current());
  Frames(kWarmFrames);
  const size_t warmEnd = trace.Steps();
  std::vector<size_t> ends;
  for (int move = 0; move < MovesFor(tiles); ++move) {
    Move(move);
    Frames(kMoveFrames);
    ends.push_back(trace.Steps());
  }
  trace.Detach();
  BareWorld bare(trace);
  while (bare.NextStep() < warmEnd) bare.Step();
  size_t iteration = 0;
  long samples = 0;
  double awake = 0;
  for (auto _ : state) {
    while (bare.NextStep() < ends[iteration]) bare.Step();
    ++iteration;
    state.PauseTiming();
    awake += bare.AwakeCount();
    ++samples;
    state.ResumeTiming();
  }
  state.counters["awake"] = awake / static_cast<double>(samples);
  World::Get().Reset();
}
BENCHMARK(BM_BulletInPlay)->Arg(63)->Iterations(MovesFor(63))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletInPlay)->Arg(200)->Iterations(MovesFor(200))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletInPlay)->Arg(800)->Iterations(MovesFor(800))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletInPlay)->Arg(3000)->Iterations(MovesFor(3000))->Unit(benchmark::kMicrosecond);

// ---- filling ----

void BM_FieldFill(benchmark::State& state) {
  const FieldSize size = SizeFor(static_cast<int>(state.range(0)));
  long spawned = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreshWorld();
    TileSpawner* spawner = LevelScene(size);
    World::Get().Frame(kFrame);  // the controller and the spawner start
    const int before = spawner->spawnCount;
    state.ResumeTiming();
    spawner->Fill();
    state.PauseTiming();
    spawned += spawner->spawnCount - before;
    World::Get().Reset();
    state.ResumeTiming();
  }
  state.counters["tiles"] = benchmark::Counter(static_cast<double>(spawned), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FieldFill)->Arg(63)->Arg(200)->Arg(800)->Arg(3000)->Unit(benchmark::kMillisecond);

// Ten cells of a full field emptied, then the fill that puts ten tiles back.
void BM_FieldRefillTen(benchmark::State& state) {
  TileSpawner* spawner = SettledField(SizeFor(static_cast<int>(state.range(0))));
  if (!spawner) return state.SkipWithError("the field never came to rest");
  Random::Seed(kPlaySeed);
  long spawned = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<GameObject*> tiles = Tiles();
    for (int i = 0; i < 10; ++i) Destroy(tiles[static_cast<size_t>(Random::Range(0, static_cast<int>(tiles.size())))]);
    World::Get().Frame(kFrame);
    const int before = spawner->spawnCount;
    state.ResumeTiming();
    spawner->Fill();
    state.PauseTiming();
    spawned += spawner->spawnCount - before;
    Frames(30);
    state.ResumeTiming();
  }
  state.counters["tiles"] = benchmark::Counter(static_cast<double>(spawned), benchmark::Counter::kAvgIterations);
  World::Get().Reset();
}
// A fixed count: each refill is followed by 30 untimed frames of the field taking them in.
BENCHMARK(BM_FieldRefillTen)->Arg(63)->Arg(200)->Arg(800)->Arg(3000)->Iterations(40)->Unit(benchmark::kMicrosecond);

// ---- match checks ----

void BM_PairMatchCheck(benchmark::State& state) {
  TileSpawner* spawner = SettledField(SizeFor(static_cast<int>(state.range(0))));
  if (!spawner) return state.SkipWithError("the field never came to rest");
  ColourWithoutMatches();
  for (auto _ : state) spawner->CheckMatches();
  if (Tiles().size() != static_cast<size_t>(spawner->totalTileCount)) state.SkipWithError("the check pushed tiles");
  World::Get().Reset();
}
BENCHMARK(BM_PairMatchCheck)->Arg(63)->Arg(200)->Arg(800)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_NeighbourMatchCheck(benchmark::State& state) {
  TileSpawner* spawner = SettledField(SizeFor(static_cast<int>(state.range(0))));
  if (!spawner) return state.SkipWithError("the field never came to rest");
  ColourWithoutMatches();
  bool any = true;
  for (auto _ : state) {
    any = spawner->HasMatches();
    benchmark::DoNotOptimize(any);
  }
  if (any) state.SkipWithError("the field was expected to hold no match");
  World::Get().Reset();
}
BENCHMARK(BM_NeighbourMatchCheck)->Arg(63)->Arg(200)->Arg(800)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora::bench
