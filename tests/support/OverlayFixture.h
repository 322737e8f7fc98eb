#pragma once
// A headless engine with one pixel-unit canvas, and elements placed by their rectangle on
// screen, for tests of the on-screen overlay.
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "support/EngineFixture.h"

namespace velmora::test {

class OverlayTest : public EngineTest {
 protected:
  Canvas* canvas = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    UI::Reset();
    canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  }
  void TearDown() override {
    UI::Reset();
    EngineTest::TearDown();
  }

 public:
  // An element with an image at a screen rectangle (bottom-left corner, size), under the
  // canvas or under parent.
  GameObject* Element(const std::string& name, Rect r, GameObject* parent = nullptr) {
    GameObject* g = UI::CreateElement(name, parent ? parent : canvas->gameObject());
    auto* ui = g->GetComponent<UIRect>();
    ui->anchorMin = ui->anchorMax = {0, 0};
    ui->pivot = {0, 0};
    Rect pr = parent ? parent->GetComponent<UIRect>()->ScreenRect() : Rect{};
    ui->anchoredPosition = {r.x - pr.x, r.y - pr.y};
    ui->sizeDelta = {r.width, r.height};
    g->AddComponent<Image>();
    return g;
  }
};

}  // namespace velmora::test
