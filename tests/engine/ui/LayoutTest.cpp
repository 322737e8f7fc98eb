#include "engine/ui/Canvas.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using Layout = EngineTest;

void ExpectRect(Rect got, Rect want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.width, want.width, 0.01f) << what;
  EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

TEST_F(Layout, AnchorsAndPivotsPlaceElementsAtTwoScreenSizes) {
  auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    // Expected screen rectangles at 1280x720 and at 1920x1080.
    Rect small, large;
  };
  const Case cases[] = {
      {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 650, 100, 50}, {10, 1010, 100, 50}},
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310, 200, 100}, {860, 490, 200, 100}},
      {"pivot bottom-right", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {40, 30}, {1235, 5, 40, 30}, {1875, 5, 40, 30}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1240, 700}, {20, 10, 1880, 1060}},
      {"bottom band", {0, 0}, {1, 0.25f}, {0.5f, 0}, {0, 10}, {0, 0}, {0, 10, 1280, 180}, {0, 10, 1920, 270}},
  };
  for (const Case& c : cases) {
    GameObject* g = UI::CreateElement(c.name, canvas->gameObject());
    auto* r = g->GetComponent<UIRect>();
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    r->anchoredPosition = c.pos;
    r->sizeDelta = c.size;
    Screen::width = 1280;
    Screen::height = 720;
    ExpectRect(r->ScreenRect(), c.small, std::string(c.name) + " at 1280x720");
    Screen::width = 1920;
    Screen::height = 1080;
    ExpectRect(r->ScreenRect(), c.large, std::string(c.name) + " at 1920x1080");
  }
}

TEST_F(Layout, ReferenceResolutionScalesTheWholeOverlay) {
  auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  canvas->referenceResolution = {1280, 720};
  GameObject* g = UI::CreateElement("Button", canvas->gameObject());
  auto* r = g->GetComponent<UIRect>();
  r->anchorMin = r->anchorMax = {0, 0};
  r->pivot = {0, 0};
  r->anchoredPosition = {100, 100};
  r->sizeDelta = {200, 80};
  Screen::width = 2560;
  Screen::height = 1440;
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
  ExpectRect(r->ScreenRect(), {200, 200, 400, 160}, "doubled");
  // Local units stay the authored ones.
  EXPECT_FLOAT_EQ(r->rect().width, 200);
}

TEST_F(Layout, ChildrenFollowTheirParentsScaleAndTurn) {
  auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  GameObject* panel = UI::CreateElement("Panel", canvas->gameObject());
  auto* pr = panel->GetComponent<UIRect>();
  pr->sizeDelta = {400, 200};
  GameObject* child = UI::CreateElement("Child", panel);
  auto* cr = child->GetComponent<UIRect>();
  cr->anchorMin = cr->anchorMax = {1, 1};
  cr->pivot = {1, 1};
  cr->sizeDelta = {40, 40};
  ExpectRect(cr->ScreenRect(), {800, 420, 40, 40}, "unscaled");
  // A zooming dialog shrinks about its pivot, children included.
  panel->transform().SetLocalScale({0.5f, 0.5f, 1});
  ExpectRect(cr->ScreenRect(), {720, 390, 20, 20}, "half size");
  EXPECT_TRUE(cr->ContainsScreenPoint({730, 400}));
  EXPECT_FALSE(cr->ContainsScreenPoint({810, 430})) << "where it was before the zoom";
  panel->transform().SetLocalScale({1, 1, 1});
  panel->transform().SetLocalEulerAngles({0, 0, 90});
  // Turned a quarter about the screen centre, the top-right corner goes to the top-left.
  Rect turned = cr->ScreenRect();
  EXPECT_NEAR(turned.x, 540, 0.05f);
  EXPECT_NEAR(turned.y + turned.height, 560, 0.05f);
  EXPECT_NEAR(turned.width, 40, 0.05f);
}

TEST_F(Layout, OffsetsAndPositionsMoveTheRectangle) {
  auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  GameObject* g = UI::CreateElement("Dialog", canvas->gameObject());
  auto* r = g->GetComponent<UIRect>();
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->pivot = {0.3f, 0.7f};
  r->anchoredPosition = {15, -7};
  r->sizeDelta = {-100, -60};
  r->SetOffsetMin({0, 0});
  r->SetOffsetMax({0, 0});
  ExpectRect(r->ScreenRect(), {0, 0, 1280, 720}, "zero corner offsets cover the parent");
  EXPECT_NEAR(r->offsetMin().x, 0, 1e-4f);
  EXPECT_NEAR(r->offsetMax().y, 0, 1e-4f);

  GameObject* coin = UI::CreateElement("Coin", canvas->gameObject());
  auto* cr = coin->GetComponent<UIRect>();
  cr->SetPosition({100, 200, 0});
  Vec3 p = cr->position();
  EXPECT_NEAR(p.x, 100, 1e-3f);
  EXPECT_NEAR(p.y, 200, 1e-3f);
  EXPECT_NEAR(cr->anchoredPosition.x, 100 - 640, 1e-3f);
  // position + centre of the rectangle is the element's middle on screen.
  cr->pivot = {0, 0};
  Vec2 mid = cr->position().XY() + cr->center();
  Rect sr = cr->ScreenRect();
  EXPECT_NEAR(mid.x, sr.x + sr.width / 2, 1e-3f);
  EXPECT_NEAR(mid.y, sr.y + sr.height / 2, 1e-3f);
}

// The game's rule: 1280 x 720 units following the height, never less than 800 x 600 units.
TEST_F(Layout, ScaleFollowsTheHeightButKeepsTheMinimumAreaWhole) {
  auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 1;
  canvas->minimumSize = {800, 600};
  struct Case {
    int w, h;
    float scale;
  };
  const Case cases[] = {
      {1280, 720, 1},       {1920, 1080, 1.5f},   {3840, 2160, 3},
      {640, 360, 0.5f},     {480, 320, 320.0f / 720},  // height-bound
      {1200, 400, 400.0f / 720},                       // ultra-wide: the height decides
      {560, 760, 560.0f / 800},                        // portrait: the minimum width decides
      {1000, 500, 500.0f / 720},
  };
  for (const Case& c : cases) {
    Screen::width = c.w;
    Screen::height = c.h;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
    // The minimum area always fits.
    EXPECT_GE(static_cast<float>(c.w) / canvas->scaleFactor(), 800 - 1e-2f);
    EXPECT_GE(static_cast<float>(c.h) / canvas->scaleFactor(), 600 - 1e-2f);
  }
}

TEST_F(Layout, PanelsThatFitInTheirParentShrinkAboutTheirPivot) {
  auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  canvas->safeMargin = 10;
  GameObject* panel = UI::CreateElement("Panel", canvas->gameObject());
  auto* r = panel->GetComponent<UIRect>();
  // A panel standing on the bottom edge, wider than a small window.
  r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0};
  r->anchoredPosition = {0, 10};
  r->sizeDelta = {1000, 400};
  r->fitInParent = true;
  Screen::width = 800;
  Screen::height = 600;
  // 780 units of room across: shrunk to 0.78, still on the bottom edge.
  ExpectRect(r->ScreenRect(), {10, 10, 780, 312}, "shrunk");
  EXPECT_NEAR(r->fitScale(), 0.78f, 1e-4f);
  // An animation's own scale (a zoom) multiplies with the fit and survives it.
  panel->transform().SetLocalScale({0.5f, 0.5f, 1});
  EXPECT_NEAR(r->ScreenRect().width, 390, 0.01f);
  EXPECT_NEAR(r->ScreenRect().width, 390, 0.01f) << "laid out twice, shrunk once";
  panel->transform().SetLocalScale({1, 1, 1});
  // Sliding away (a hidden story panel) is not pulled back in.
  r->anchoredPosition = {0, 2000};
  EXPECT_GT(r->ScreenRect().y, 600);
  r->anchoredPosition = {0, 10};
  // With room enough it is left as authored.
  Screen::width = 1920;
  Screen::height = 1080;
  ExpectRect(r->ScreenRect(), {460, 10, 1000, 400}, "room enough");
  EXPECT_FLOAT_EQ(r->fitScale(), 1);
}

}  // namespace
}  // namespace velmora::test
