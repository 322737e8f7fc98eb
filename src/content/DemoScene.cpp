// The "Demo" scene: a showcase of the presentation layer (sprites turning in perspective,
// world and on-screen text, particles, a lamp, and the on-screen controls).
#include <cmath>
#include <string>

#include "content/Overlay.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "engine/window/Window.h"

namespace velmora {
namespace {

// Turns its object about Y, rocking rather than spinning so the face stays in view.
class DemoSwing : public Component {
 public:
  // Offset in radians added to the sine, so objects with different phases rock out of step.
  float phase = 0;
  // The angle comes straight from the clock rather than being accumulated, so it cannot drift and
  // stays within 55 degrees either side of facing front. One full swing takes 2 pi / 1.3, about
  // 4.8 seconds. Unscaled time keeps it moving when game time is slowed or stopped.
  void Update() override {
    float a = std::sin(static_cast<float>(Time::unscaledTime) * 1.3f + phase) * 55.0f;
    transform().SetLocalEulerAngles({0, Mathf::WrapDegrees(a), 0});
  }
};

// Pulses the title's shared glow.
class DemoGlow : public Component {
 public:
  // Borrowed, not owned; while it is null the component does nothing.
  FontMaterial* material = nullptr;
  void Update() override {
    // Swings between 0.05 and 0.65, so the glow dims but never goes out.
    if (material) material->glowPower = 0.35f + 0.3f * std::sin(static_cast<float>(Time::unscaledTime) * 2.0f);
  }
};

// A function static, built on first use and kept until the program ends, so the pointers held by
// the title's Text and DemoGlow stay valid across scene changes. Both must be given this same
// object: one writes glowPower, the other draws with it.
FontMaterial& TitleGlow() {
  static FontMaterial m{{1, 0.75f, 0.2f, 1}, 0.4f};
  return m;
}

// Needs an object that already has a UIRect, as those from UI::CreateElement do. Giving anchor and
// pivot the same corner makes pos an inset from that corner: with both at {1, 1}, {-24, -20}
// leaves 24 units free on the right and 20 above.
UIRect* Place(GameObject* g, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
  auto* r = g->GetComponent<UIRect>();
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = pivot;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

// Puts the text on a new child stretched over the parent, so a button or dropdown keeps its own
// Image and the words are aligned within its whole area.
Text* AddText(GameObject* parent, const std::string& s, int size, Color c, TextAnchor align = TextAnchor::MiddleCenter) {
  GameObject* g = UI::CreateElement("Text", parent);
  g->GetComponent<UIRect>()->Stretch();
  auto* t = g->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->color = c;
  t->alignment = align;
  return t;
}

// The pivot is the middle of the left edge, so a label and its control line up when given the same
// y, whatever their heights: the 36 unit "Volume" label and its 18 unit track both use -136.
Text* Label(GameObject* panel, const std::string& s, Vec2 pos) {
  GameObject* g = UI::CreateElement("Label", panel);
  Place(g, {0, 1}, {0, 0.5f}, pos, {150, 36});
  auto* t = g->AddComponent<Text>();
  t->text = s;
  t->fontSize = 22;
  t->alignment = TextAnchor::MiddleLeft;
  t->color = Color{0.92f, 0.9f, 1, 1};
  return t;
}

void BuildWorld() {
  auto* camObj = GameObject::Create("Main Camera");
  camObj->tag = "MainCamera";
  // The camera looks along +Z from -10, so smaller z is nearer: the background lies at 8 and the
  // numbers at -0.1, just in front of the gems.
  camObj->transform().SetPosition({0, 0, -10});
  auto* cam = camObj->AddComponent<Camera>();
  cam->backgroundColor = Color{0.06f, 0.07f, 0.14f, 1};

  auto* bg = GameObject::Create("Background")->AddComponent<SpriteRenderer>();
  bg->sprite = Assets::GetSprite("background");
  bg->transform().SetPosition({0, 0, 8});
  // Larger than the view at the gems' depth because it is 18 units from the camera instead of 10:
  // its 38 units cover what 38 * 10 / 18, about 21 units, would cover at z 0.
  bg->size = {38, 21.4f};
  bg->color = Color{0.8f, 0.8f, 0.9f, 1};

  const char* gems[] = {"gem-red", "gem-blue", "gem-green", "gem-yellow", "gem-purple", "gem-orange", "gem-cyan", "gem-joker"};
  for (int i = 0; i < 8; ++i) {
    // Four columns and two rows: i = 5 gives column 1, x = 1.7, in the lower row at y = -1.0. The
    // columns run from -0.3 to 5.7 and centre on 2.7, the x that the floor, the lamp and the
    // sparks use; moving the grid means moving those too.
    float x = -0.3f + 2.0f * static_cast<float>(i % 4), y = i < 4 ? 1.6f : -1.0f;
    GameObject* g = GameObject::Create(gems[i]);
    g->transform().SetPosition({x, y, 0});
    auto* sr = g->AddComponent<SpriteRenderer>();
    sr->sprite = Assets::GetSprite(gems[i]);
    sr->size = {1.7f, 1.7f};
    g->AddComponent<DemoSwing>()->phase = static_cast<float>(i) * 0.8f;
    // A separate root object rather than a child of the gem, so the number stays flat while the
    // gem swings. It sits 1.15 below the gem's centre, 0.3 under its lower edge.
    auto* label = GameObject::Create("Number", nullptr)->AddComponent<TextLabel>();
    label->transform().SetPosition({x, y - 1.15f, -0.1f});
    label->text = std::to_string(i + 1);
    label->characterSize = 0.45f;
    label->color = Color{1, 0.95f, 0.7f, 1};
  }
  auto* floor = GameObject::Create("Floor")->AddComponent<SpriteRenderer>();
  floor->sprite = Assets::GetSprite("floor");
  floor->transform().SetPosition({2.7f, -3.1f, 0.3f});
  floor->size = {9, 1.1f};

  auto* lampObj = GameObject::Create("Lamp");
  lampObj->transform().SetPosition({2.7f, 5.5f, -0.5f});
  lampObj->transform().SetEulerAngles({75, 0, 0});
  auto* lamp = lampObj->AddComponent<Light>();
  lamp->range = 6;
  lamp->spotAngle = 50;
  lamp->intensity = 0.8f;

  auto* sparks = GameObject::Create("Sparks")->AddComponent<ParticleEffect>();
  sparks->transform().SetPosition({2.7f, 0.3f, -0.5f});
  sparks->loop = true;
  sparks->duration = 0.5f;
  // No burst, only a steady 40 particles a second, or 20 in each half-second loop. The burst made
  // by the Play button works the other way round, with a count of 60.
  sparks->emissionCount = 0;
  sparks->emissionRate = 40;
  sparks->startSpeed = 2;
  sparks->startSize = 0.25f;
  sparks->startColor = Color{1, 0.85f, 0.4f, 1};
  // Alpha runs down to 0, so sparks fade out instead of vanishing at the end of their life.
  sparks->endColor = Color{1, 0.3f, 0.1f, 0};
  sparks->gravity = {0, -1.5f, 0};
}

void BuildOverlay() {
  auto* canvasObj = GameObject::Create("CanvasOverlay");
  Overlay::AddCanvas(canvasObj);

  GameObject* title = UI::CreateElement("Title", canvasObj);
  Place(title, {0.5f, 1}, {0.5f, 1}, {0, -16}, {900, 96});
  auto* tt = title->AddComponent<Text>();
  tt->text = "Velmora";
  tt->fontSize = 76;
  tt->color = Color{1, 0.86f, 0.42f, 1};
  tt->fontMaterial = &TitleGlow();
  title->AddComponent<DemoGlow>()->material = &TitleGlow();
  GameObject* sub = UI::CreateElement("Subtitle", canvasObj);
  Place(sub, {0.5f, 1}, {0.5f, 1}, {0, -108}, {900, 36});
  auto* st = sub->AddComponent<Text>();
  st->text = "Sprites, text, particles and controls";
  st->fontSize = 24;
  st->color = Color{0.85f, 0.88f, 1, 1};

  // Coins and lives in the corners.
  GameObject* coin = UI::CreateElement("CoinIcon", canvasObj);
  Place(coin, {1, 1}, {1, 1}, {-150, -20}, {56, 56});
  coin->AddComponent<Image>()->sprite = Assets::GetSprite("coin");
  GameObject* coins = UI::CreateElement("LevelCoins", canvasObj);
  Place(coins, {1, 1}, {1, 1}, {-24, -20}, {120, 56});
  auto* ct = coins->AddComponent<Text>();
  ct->text = "1250";
  ct->fontSize = 34;
  ct->alignment = TextAnchor::MiddleLeft;
  for (int i = 0; i < 3; ++i) {
    GameObject* h = UI::CreateElement("Heart", canvasObj);
    // Left edges at 24, 82 and 140: hearts 52 wide with gaps of 6. The first two are full and the
    // last empty, so both pictures are on show.
    Place(h, {0, 1}, {0, 1}, {24.0f + 58.0f * static_cast<float>(i), -20}, {52, 52});
    h->AddComponent<Image>()->sprite = Assets::GetSprite(i < 2 ? "heart-full" : "heart-empty");
  }

  // The controls panel.
  GameObject* panel = UI::CreateElement("Panel", canvasObj);
  // Fixed to the bottom left of the screen, while its contents are anchored to its own top left;
  // that is why their y values are negative and grow downwards.
  Place(panel, {0, 0}, {0, 0}, {24, 24}, {440, 340});
  auto* pimg = panel->AddComponent<Image>();
  pimg->sprite = Assets::GetSprite("panel");
  pimg->type = Image::Type::Sliced;
  pimg->sliceBorder = 56;
  pimg->sliceScale = 0.5f;

  GameObject* play = UI::CreateElement("PlayButton", panel);
  Place(play, {0, 1}, {0, 1}, {28, -28}, {200, 66});
  auto* pbImg = play->AddComponent<Image>();
  pbImg->sprite = Assets::GetSprite("button-green");
  pbImg->type = Image::Type::Sliced;
  pbImg->sliceBorder = 36;
  auto* pb = play->AddComponent<Button>();
  AddText(play, "Play", 32, Color::White());
  GameObject* countObj = UI::CreateElement("Clicks", panel);
  Place(countObj, {0, 1}, {0, 1}, {246, -28}, {170, 66});
  auto* count = countObj->AddComponent<Text>();
  count->text = "Clicks: 0";
  count->fontSize = 24;
  count->alignment = TextAnchor::MiddleLeft;
  // The handler outlives this function, so it can't use locals by reference. The Ref is tested
  // before the text is touched, and the shared_ptr keeps one count alive for every copy of the
  // lambda; the first press raises it from 0 to 1 and shows "Clicks: 1".
  Ref<Text> countRef(count);
  auto clicks = std::make_shared<int>(0);
  pb->onClick.Subscribe(pb, [countRef, clicks] {
    ++*clicks;
    if (Text* t = countRef.Get()) t->text = "Clicks: " + std::to_string(*clicks);
    auto* burst = GameObject::Create("Burst")->AddComponent<ParticleEffect>();
    burst->transform().SetPosition({2.7f, 0.3f, -1});
    burst->emissionCount = 60;
    burst->startSpeed = 5;
    // Each press creates a new object in the world; without this they would pile up.
    burst->autoDestroy = true;
    burst->startColor = Color{0.6f, 0.9f, 1, 1};
    Log::Info("Demo button clicked");
  });

  Label(panel, "Volume", {28, -136});
  GameObject* track = UI::CreateElement("Volume", panel);
  Place(track, {0, 1}, {0, 0.5f}, {170, -136}, {236, 18});
  auto* trackImg = track->AddComponent<Image>();
  trackImg->color = Color{0.1f, 0.1f, 0.22f, 1};
  auto* slider = track->AddComponent<Slider>();
  GameObject* fill = UI::CreateElement("Fill", track);
  fill->GetComponent<UIRect>()->Stretch();
  fill->AddComponent<Image>()->color = Color{1, 0.78f, 0.3f, 1};
  // Fill and handle let the pointer through, so presses and drags land on the track, which carries
  // the Slider.
  fill->GetComponent<Image>()->raycastTarget = false;
  slider->fillRect = fill->GetComponent<UIRect>();
  GameObject* handle = UI::CreateElement("Handle", track);
  Place(handle, {0, 0}, {0.5f, 0.5f}, {0, 0}, {34, 8});
  auto* himg = handle->AddComponent<Image>();
  himg->sprite = Assets::GetSprite("coin");
  himg->preserveAspect = true;
  himg->raycastTarget = false;
  slider->handleRect = handle->GetComponent<UIRect>();
  slider->SetValueWithoutNotify(0.75f);

  Label(panel, "Full screen", {28, -196});
  GameObject* box = UI::CreateElement("Fullscreen", panel);
  Place(box, {0, 1}, {0, 0.5f}, {170, -196}, {40, 40});
  auto* boxImg = box->AddComponent<Image>();
  boxImg->color = Color{0.1f, 0.1f, 0.22f, 1};
  auto* toggle = box->AddComponent<Toggle>();
  GameObject* mark = UI::CreateElement("Checkmark", box);
  mark->GetComponent<UIRect>()->Stretch();
  auto* markImg = mark->AddComponent<Image>();
  markImg->sprite = Assets::GetSprite("star");
  markImg->raycastTarget = false;
  toggle->graphic = markImg;
  // Shows the window's present state without reporting a change, so building the scene does not
  // switch the display mode. With no window the box starts off.
  toggle->SetIsOnWithoutNotify(Window::Current() && Window::Current()->FullScreen());
  // The window is looked up again at each change instead of being captured, and a missing one is
  // ignored.
  toggle->onValueChanged.Subscribe(toggle, [](bool on) {
    if (Window* w = Window::Current()) w->SetFullScreen(on);
  });

  Label(panel, "Quality", {28, -256});
  GameObject* dd = UI::CreateElement("Quality", panel);
  Place(dd, {0, 1}, {0, 0.5f}, {170, -256}, {236, 44});
  auto* ddImg = dd->AddComponent<Image>();
  ddImg->sprite = Assets::GetSprite("button");
  ddImg->type = Image::Type::Sliced;
  ddImg->sliceBorder = 36;
  auto* drop = dd->AddComponent<Dropdown>();
  drop->captionText = AddText(dd, "", 22, Color::White());
  // The options go in before the value, which is an index into them. Their order is that of
  // QualitySettings::names(), so the chosen index can be passed on as the quality level unchanged.
  drop->AddOptions(QualitySettings::names());
  drop->SetValueWithoutNotify(QualitySettings::GetQualityLevel());
  drop->onValueChanged.Subscribe(drop, [](int q) { QualitySettings::SetQualityLevel(q); });
}

void BuildDemo() {
  BuildWorld();
  BuildOverlay();
}

const bool registered = [] {
  SceneManager::Register("Demo", BuildDemo);
  return true;
}();

}  // namespace
}  // namespace velmora
