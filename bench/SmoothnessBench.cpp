// How evenly a stone falling freely moves on screen, frame by frame, at display rates of 60, 75,
// 120 and 144 frames a second: drawn at its physics poses (arm 0) or blended between them
// (arm 1), in the game's level scene with its camera, drawn offscreen at 1280x720.
// Counter "variation_pct": the spread of the per-frame on-screen displacement around its smooth
// trend (a centred mean over 0.1 s: the fall speeds up), as a share of its mean, over the fall.
// scripts/bench-smoothness prints both arms per rate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace velmora::bench {
namespace {

// Notes where the stone is drawn, in screen pixels, on every frame.
struct DrawnAt : EngineSystem {
  GameObject* stone = nullptr;
  std::vector<float> ys;
  bool Draws() const override { return true; }
  void EndFrame() override {
    Camera* cam = Camera::Main();
    if (stone && cam) ys.push_back(cam->WorldToScreenPoint(stone->transform().Position()).y);
  }
};

double FallVariation(int rate, bool blend) {
  const FieldSize size = SizeFor(63);
  if (!SettledField(size)) return -1;
  World::Get().AddSystem(std::make_unique<RenderSystem>(1280, 720));
  auto probe = std::make_unique<DrawnAt>();
  DrawnAt& drawn = *probe;
  World::Get().AddSystem(std::move(probe));
  PhysicsSystem::Current()->SetBlending(blend);
  // From well above the field down to just over its top row, touching nothing on the way.
  const float top = static_cast<float>(size.rows) + 1.5f;
  GameObject* stone = Assets::Instantiate("Tile");
  if (!stone) return -1;
  stone->transform().SetPosition({3 * 1.05f, top + 12, 0});
  drawn.stone = stone;
  const float dt = 1.0f / static_cast<float>(rate);
  while (stone->transform().Position().y > top) World::Get().Frame(dt);
  // The first frames show it where it was put.
  const std::vector<float> ys(drawn.ys.begin() + 2, drawn.ys.end());
  std::vector<double> d;
  for (size_t i = 1; i < ys.size(); ++i) d.push_back(static_cast<double>(ys[i - 1] - ys[i]));
  const int half = std::max(1, static_cast<int>(std::lround(rate * 0.05)));
  double sum = 0, squares = 0;
  int n = 0;
  for (int i = half; i + half < static_cast<int>(d.size()); ++i) {
    double trend = 0;
    for (int j = i - half; j <= i + half; ++j) trend += d[static_cast<size_t>(j)];
    trend /= 2 * half + 1;
    sum += d[static_cast<size_t>(i)];
    squares += (d[static_cast<size_t>(i)] - trend) * (d[static_cast<size_t>(i)] - trend);
    ++n;
  }
  if (n == 0 || sum <= 0) return -1;
  return 100.0 * std::sqrt(squares / n) / (sum / n);
}

void BM_FallSmoothness(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const bool blend = state.range(1) != 0;
  double variation = -1;
  for (auto _ : state) variation = FallVariation(rate, blend);
  if (variation < 0) return state.SkipWithError("the stone did not fall in view");
  state.counters["variation_pct"] = variation;
}
BENCHMARK(BM_FallSmoothness)
    ->ArgsProduct({{60, 75, 120, 144}, {0, 1}})
    ->ArgNames({"rate", "blend"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
