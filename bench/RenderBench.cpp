// Cost of drawing one frame into a 1280x720 offscreen software surface (SDL's software
// renderer; no video driver involved), with 100 sprites and 100 world labels in view.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"

namespace velmora {
namespace {

// Fills the global world and owns the renderer that draws it. Since the world is shared, only one
// Scene may exist at a time.
struct Scene {
  std::unique_ptr<RenderSystem> rs;
  explicit Scene(bool tilted, int uiTexts) {
    auto dir = std::filesystem::temp_directory_path() / "velmora-bench";
    std::filesystem::create_directories(dir);
    App::InitForTests(dir.string());
    rs = std::make_unique<RenderSystem>(1280, 720);
    auto* cam = GameObject::Create("Camera");
    // The tiles stand at 0 to 9 on both axes, so 4.5 centres the camera on the grid.
    cam->transform().SetPosition({4.5f, 4.5f, -14});
    cam->AddComponent<Camera>();
    const Sprite* gem = Assets::GetSprite("gem-red");
    for (int i = 0; i < 100; ++i) {
      // Ten to a row: i = 37 gives x 7, y 3.
      float x = static_cast<float>(i % 10), y = static_cast<float>(i / 10);
      auto* g = GameObject::Create("Tile");
      g->transform().SetPosition({x, y, 0});
      // Turned about the vertical axis, the sprites no longer face the camera squarely.
      if (tilted) g->transform().SetEulerAngles({0, 50, 0});
      g->AddComponent<SpriteRenderer>()->sprite = gem;
      auto* l = GameObject::Create("Label")->AddComponent<TextLabel>();
      l->transform().SetPosition({x, y - 0.3f, -0.1f});
      // The texts run from 0 to 3663 without a repeat, so no two labels can share one rendered
      // text.
      l->text = std::to_string(i * 37);
      l->characterSize = 0.3f;
    }
    if (uiTexts > 0) {
      auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
      for (int i = 0; i < uiTexts; ++i) {
        GameObject* e = UI::CreateElement("Text", canvas->gameObject());
        auto* r = e->GetComponent<UIRect>();
        // With both anchors and the pivot on the same corner, anchoredPosition is the plain offset
        // from that corner and sizeDelta the full size. Element 57 lands at 840, 350; a hundred of
        // them cover 1200 x 690.
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->anchoredPosition = {static_cast<float>(i % 10) * 120, static_cast<float>(i / 10) * 70};
        r->sizeDelta = {120, 60};
        e->AddComponent<Text>()->text = "Coins " + std::to_string(i);
      }
    }
    rs->DrawFrame();  // textures and text are made once, outside the timing
  }
  // The body runs before the members are destroyed, so the world's objects go while the renderer
  // still exists.
  ~Scene() { World::Get().Reset(); }
};

void BM_Frame100Sprites100Labels(benchmark::State& state) {
  Scene s(false, 0);
  for (auto _ : state) s.rs->DrawFrame();
  // Reported beside the time, so that a change in speed can be told from a change in the amount
  // drawn.
  state.counters["quads"] = s.rs->quadsDrawn();
}
BENCHMARK(BM_Frame100Sprites100Labels)->Unit(benchmark::kMillisecond);

// Differs from the upright run only in the tilt, so the gap between the two times is the cost of
// turned sprites.
void BM_Frame100TiltedSprites100Labels(benchmark::State& state) {
  Scene s(true, 0);
  for (auto _ : state) s.rs->DrawFrame();
  state.counters["quads"] = s.rs->quadsDrawn();
}
BENCHMARK(BM_Frame100TiltedSprites100Labels)->Unit(benchmark::kMillisecond);

void BM_Frame100Sprites100Labels100UiTexts(benchmark::State& state) {
  Scene s(false, 100);
  // Read after the constructor's warm-up frame, so the difference counts only texts rasterised by
  // the timed frames; 0 means each was reused.
  long before = TextCache::RasterCount();
  for (auto _ : state) s.rs->DrawFrame();
  state.counters["rasters"] = static_cast<double>(TextCache::RasterCount() - before);
}
BENCHMARK(BM_Frame100Sprites100Labels100UiTexts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

// Supplies main, which runs the benchmarks registered in every source linked into the program, so
// no other source may define one.
BENCHMARK_MAIN();
