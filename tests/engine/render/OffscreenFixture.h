#pragma once
// A headless engine that draws into an offscreen software surface, plus small image fixtures
// written as PNG files, so drawing can be checked pixel by pixel.
#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"

namespace velmora::test {

class OffscreenTest : public EngineTest {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 180;

  void SetUp() override {
    EngineTest::SetUp();
    UI::Reset();
    auto rs = std::make_unique<RenderSystem>(kWidth, kHeight);
    render_ = rs.get();
    World::Get().AddSystem(std::move(rs));
  }
  void TearDown() override {
    UI::Reset();
    EngineTest::TearDown();
  }
  RenderSystem& rs() { return *render_; }

  // A PNG of w x h pixels: left half colour a, right half colour b.
  const Sprite* MakeSprite(Color a, Color b, int w = 16, int h = 16) {
    static int serial = 0;
    std::string name = "fixture-" + std::to_string(++serial);
    std::string path = DataDir() + "/" + name + ".png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    auto px = [](Color c) {
      auto b8 = [](float v) { return static_cast<Uint32>(v * 255.0f + 0.5f); };
      return (b8(c.a) << 24) | (b8(c.r) << 16) | (b8(c.g) << 8) | b8(c.b);
    };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = x < w / 2 ? px(a) : px(b);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return Assets::RegisterSprite(name, path);
  }

  static bool Near(Color a, Color b, float tol = 0.03f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
  }

 private:
  RenderSystem* render_ = nullptr;
};

}  // namespace velmora::test
