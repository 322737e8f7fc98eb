// "LevelSelect", the level map: each chapter's stones along a winding path over the chapter's
// own background, the chapter tabs with their locks and the two arrows, the lives, coins and
// diamonds on top, the title layer on the first visit, and the map's pop-ups.
//
// Index: stone layout · a stone · a chapter's level list · the overlay (top bar, tabs,
// arrows) · the title layer · pop-ups · the scene.
#include "content/LevelSelectScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/DialogKit.h"
#include "content/Overlay.h"
#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/devtools/ScreenPose.h"
#include "game/dialogs/Motion.h"
#include "game/dialogs/NoLifeDialog.h"
#include "game/editor/LevelEditor.h"
#include "game/navigation/BackgroundScroller.h"
#include "game/navigation/ButtonTextGlowAnimation.h"
#include "game/navigation/Chapter.h"
#include "game/navigation/LevelSet.h"
#include "game/navigation/LevelStone.h"
#include "game/navigation/MainMenu.h"
#include "game/navigation/MainMenuLayer.h"
#include "game/navigation/StoneCursor.h"
#include "game/profile/DailyReward.h"
#include "game/profile/Diamonds.h"
#include "game/profile/Lives.h"
#include "game/profile/NextLifeText.h"
#include "game/profile/PlayerCoins.h"
#include "game/profile/PowerupBuyable.h"
#include "game/profile/PurchaseAsk.h"

namespace velmora {

using namespace dialogkit;

namespace {

// ---- stone layout ----
// Seven stones a row, rows alternating direction, so the path winds down the map like a road;
// four a row in a window taller than wide, where seven would leave the map a strip across its
// middle that scrolls sideways. The rows are straight: a small window then shows whole rows
// of stones. The map is laid out for the window it opens in.

constexpr int kPerRowWide = 7;
constexpr int kPerRowTall = 4;
constexpr float kRowGap = 3.9f;
constexpr float kColGap = 4.2f;
constexpr float kTopRowY = 5.6f;
constexpr float kLoopReach = 2.5f;  // how far the road's turn reaches past the row's last stone

int perRow = kPerRowWide;

Vec3 StonePosition(int i) {
  const int row = i / perRow, col = i % perRow;
  const int c = row % 2 == 0 ? col : perRow - 1 - col;
  const float x = (static_cast<float>(c) - static_cast<float>(perRow - 1) * 0.5f) * kColGap;
  return {x, kTopRowY - static_cast<float>(row) * kRowGap, 0};
}

// A point on the road between stones a and b (t 0..1): straight within a row, a half loop
// round the end where the road turns into the next row, wide enough to pass beside the
// longest name on its plate rather than through it.
Vec3 RoadPoint(int a, float t) {
  const Vec3 p = StonePosition(a), q = StonePosition(a + 1);
  if ((a + 1) % perRow != 0) return p + (q - p) * t;
  const float side = p.x > 0 ? 1.0f : -1.0f;
  const float ang = 3.14159265f * t;
  const Vec3 mid = (p + q) * 0.5f;
  const float r = std::abs(p.y - q.y) * 0.5f;
  return {mid.x + side * std::sin(ang) * kLoopReach, mid.y + std::cos(ang) * r, 0};
}

// ---- a stone ----

SpriteRenderer* WorldSprite(const std::string& name, GameObject* parent, const char* sprite, Vec3 local, Vec2 size,
                            int order) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform().SetLocalPosition(local);
  auto* sr = g->AddComponent<SpriteRenderer>();
  sr->sprite = Assets::GetSprite(sprite);
  sr->size = size;
  sr->preserveAspect = true;
  sr->sortingOrder = order;
  return sr;
}

TextLabel* WorldText(const std::string& name, GameObject* parent, Vec3 local, float height, Color c) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform().SetLocalPosition(local);
  auto* t = g->AddComponent<TextLabel>();
  t->characterSize = height;
  t->fontSize = 48;
  t->color = c;
  t->sortingOrder = 6;
  return t;
}

void BuildStone(GameObject* list, int i, const std::string& levelPath) {
  GameObject* g = GameObject::Create("Stone" + std::to_string(i), list);
  g->transform().SetLocalPosition(StonePosition(i));
  g->AddComponent<BoxCollider>()->size = {2.0f, 2.4f, 0.4f};

  auto level = std::make_shared<Level>();
  if (!Level::Load(levelPath, *level)) Log::Warning("Map stone " + std::to_string(i) + ": no level " + levelPath);

  LevelStone* s = g->AddComponent<LevelStone>();
  s->level = level;
  s->starSprite = Assets::GetSprite("star");
  s->noStarSprite = Assets::GetSprite("star-empty");
  s->availableSprite = Assets::GetSprite("stone-open");
  s->notAvailableSprite = Assets::GetSprite("stone-locked");
  s->currentLevelSprite = Assets::GetSprite("stone-next");
  s->mapImage = WorldSprite("Image", g, "stone-locked", {0, 0, 0}, {1.9f, 1.9f}, 3);

  // Numbered across the chapters (the stone sets it); a thick outline reads on every stone,
  // the gold one too.
  s->numberText = WorldText("Number", g, {0, 0.05f, -0.01f}, 0.62f, Color::White());
  s->numberText->shadow = true;
  s->numberText->outlineWidth = 0.1f;
  // The name and the best coins on plates: they read over any chapter's picture, the sun's
  // and the snow's too. A long name is drawn smaller rather than reach the next stone's.
  const Sprite* plate = Assets::GetSprite("label-plate");
  s->indexText = WorldText("Title", g, {0, 1.27f, -0.01f}, 0.46f, Color{1, 0.95f, 0.8f, 1});
  s->indexText->plate = plate;
  s->indexText->maxWidth = 3.8f;
  const float starX[3] = {-0.58f, 0, 0.58f};
  const float starY[3] = {-1.02f, -1.12f, -1.02f};
  for (int k = 0; k < 3; ++k)
    s->starSprites[static_cast<size_t>(k)] =
        WorldSprite("Star" + std::to_string(k), g, "star-empty", {starX[k], starY[k], -0.02f}, {0.56f, 0.56f}, 5);
  // As tall as the name: the smallest label decides how close a small window draws the map.
  WorldSprite("CoinIcon", g, "coin", {-0.5f, -1.66f, -0.02f}, {0.46f, 0.46f}, 5);
  s->coinsText = WorldText("Coins", g, {-0.12f, -1.66f, -0.02f}, 0.46f, Color{1, 0.88f, 0.4f, 1});
  s->coinsText->anchor = TextAnchor::MiddleLeft;  // grows away from its coin
  s->coinsText->plate = plate;
  s->diamondSprite = WorldSprite("Diamond", g, "diamond", {0.78f, 0.72f, -0.03f}, {0.5f, 0.5f}, 7);
  s->lockMark = WorldSprite("Lock", g, "lock", {0.62f, -0.5f, -0.03f}, {0.62f, 0.62f}, 7)->gameObject();
  s->kindMark = WorldSprite("KindMark", g, "mark-behaviour", {-0.8f, 0.62f, -0.03f}, {0.76f, 0.76f}, 7);

  GameObject* fx = GameObject::Create("SelectionEffect", g);
  fx->transform().SetLocalPosition({0, 0, -0.1f});
  auto* p = fx->AddComponent<ParticleEffect>();
  p->sprite = Assets::GetSprite("spark");
  p->loop = true;
  p->emissionCount = 6;
  p->emissionRate = 18;
  p->intensity = Motion::Share();
  // With motion reduced the ring alone marks the stone, and the map stands still.
  p->playOnAwake = !Motion::Reduced();
  p->startLifetime = 1.1f;
  p->startSpeed = 1.3f;
  p->startSize = 0.32f;
  p->gravity = {0, 0.6f, 0};
  p->startColor = Color{1, 0.9f, 0.45f, 1};
  p->endColor = Color{1, 0.6f, 0.2f, 0};
  p->useUnscaledTime = true;
  p->sortingOrder = 8;
  // The marker's ring stands behind the stone.
  WorldSprite("Ring", fx, "light-glow", {0, 0, 0.2f}, {3.4f, 3.4f}, 2)->color = Color{1, 0.85f, 0.4f, 0.9f};
  s->selectionEffect = p;
}

// ---- a chapter's level list ----

GameObject* BuildLevelList(GameObject* map, const LevelHandOff::Chapter& c, int position,
                           std::vector<SpriteRenderer*>& backgrounds) {
  GameObject* list = GameObject::Create(c.name.empty() ? "Chapter" + std::to_string(position) : c.name, map);
  // Stones wake when their chapter is first shown, after the map has bound them.
  list->SetActive(false);
  const std::string bg = c.background.empty() ? "map-chapter-" + std::to_string(position + 1) : c.background;
  SpriteRenderer* back = WorldSprite("Background", list, bg.c_str(), {0, 0.4f, 6}, {40, 22.5f}, -50);
  back->preserveAspect = false;
  back->unclipped = true;  // under the bars too, where a scrolling map's stones are not drawn
  backgrounds.push_back(back);
  const int n = static_cast<int>(c.levels.size());
  // Road dots between neighbouring stones, leaving the stones themselves clear.
  for (int a = 0; a + 1 < n; ++a)
    for (int d = 1; d <= 4; ++d) {
      const Vec3 p = RoadPoint(a, static_cast<float>(d) / 5.0f);
      WorldSprite("Road", list, "road-dot", {p.x, p.y, 1}, {0.42f, 0.42f}, 1);
    }
  for (int i = 0; i < n; ++i) BuildStone(list, i, c.levels[static_cast<size_t>(i)]);
  return list;
}

// ---- the overlay ----

// The bar and the three controls at its right end shrink together in narrow windows.
GameObject* TopBar(GameObject* overlay) {
  GameObject* group = Element("TopBarGroup", overlay, {0.5f, 1}, {0.5f, 1}, {0, -8}, {1264, 84});
  group->GetComponent<UIRect>()->fitInParent = true;
  GameObject* bar = Element("TopBar", group, {0.5f, 1}, {0.5f, 1}, {0, 0}, {1264, 84});
  AddImage(bar, "panel", true)->color = Color{0.16f, 0.18f, 0.34f, 0.82f};
  bar->GetComponent<Image>()->raycastTarget = false;

  GameObject* lives = Element("Lives", bar, {0, 0.5f}, {0, 0.5f}, {18, 0}, {360, 70});
  Lives* l = lives->AddComponent<Lives>();
  l->sprite = Assets::GetSprite("heart-full");
  l->emptySprite = Assets::GetSprite("heart-empty");
  for (int i = 0; i < 5; ++i) l->images.emplace_back(Picture("Heart" + std::to_string(i), lives, "heart-full", {0, 0.5f},
                                                             {30.0f + 50.0f * static_cast<float>(i), 0}, {48, 48}));
  GameObject* next = Element("NextLife", bar, {0, 0.5f}, {0, 0.5f}, {284, 0}, {140, 60});
  Text* nextText = AddText(next, "", 30);
  nextText->alignment = TextAnchor::MiddleLeft;
  next->AddComponent<NextLifeText>()->text = nextText;

  Picture("CoinIcon", bar, "coin", {0.5f, 0.5f}, {-40, 0}, {56, 56});
  GameObject* coins = Element("PlayerCoins", bar, {0.5f, 0.5f}, {0, 0.5f}, {-6, 0}, {200, 60});
  Text* coinsText = AddText(coins, "0", 36);
  coinsText->alignment = TextAnchor::MiddleLeft;
  coins->AddComponent<PlayerCoins>()->text = coinsText;

  Picture("DiamondIcon", bar, "diamond", {0.5f, 0.5f}, {200, 0}, {56, 56});
  GameObject* diamonds = Element("PlayerDiamonds", bar, {0.5f, 0.5f}, {0, 0.5f}, {234, 0}, {140, 60});
  Text* diamondsText = AddText(diamonds, "0", 36);
  diamondsText->alignment = TextAnchor::MiddleLeft;
  diamonds->AddComponent<Diamonds>()->text = diamondsText;
  return group;
}

// Anchors a control at the top right of the bar group, count places from the right.
void AtBarEnd(GameObject* control, int place) {
  UIRect* r = control->GetComponent<UIRect>();
  r->anchorMin = r->anchorMax = r->pivot = {1, 1};
  r->anchoredPosition = {-8.0f - 94.0f * static_cast<float>(place), 0};
}

// ---- the title layer ----

GameObject* BuildTitleLayer(GameObject* overlay, LevelSet* set) {
  GameObject* layer = UI::CreateElement("MainMenuLayer", overlay);
  layer->GetComponent<UIRect>()->Stretch();
  layer->SetActive(false);
  AddImage(layer, nullptr)->color = Color{0, 0, 0, 1};
  // The game's three countries drift slowly behind the logo, back and forth.
  GameObject* back = Element("Background", layer, {0.5f, 0.5f}, {0, 0}, {3360, 720});
  AddImage(back, "intro-panorama")->raycastTarget = false;
  back->GetComponent<UIRect>()->anchoredPosition = {1040, 0};
  // Taller than 720 units (portrait windows) the panorama grows to the full height.
  back->GetComponent<UIRect>()->coverParent = true;
  BackgroundScroller* scroller = back->AddComponent<BackgroundScroller>();
  scroller->pingPong = true;
  scroller->scrollSpeed = 30;
  Picture("Logo", layer, "title", {0.5f, 0.5f}, {0, 120}, {900, 300})->GetComponent<UIRect>()->fitInParent = true;
  Ref<GameObject> self = layer;
  Button* play = MakeButton("Play", layer, {0, -110}, {340, 100}, N_("Play"), Look::Green, set, [self] {
    if (self) self->SetActive(false);
  }, "icon-play");
  static FontMaterial glow{{1, 0.95f, 0.55f, 1}, 0};
  if (Transform* label = play->transform().Find("Label")) {
    label->gameObject()->GetComponent<Text>()->fontMaterial = &glow;
    auto* pulse = label->gameObject()->AddComponent<ButtonTextGlowAnimation>();
    pulse->glowCurve = Curve({{0, 0.1f}, {0.8f, 0.7f}, {1.6f, 0.1f}});
    pulse->glowCurve.wrap = Curve::Wrap::Loop;
  }
  MainMenu* menu = layer->AddComponent<MainMenu>();
  MakeButton("Quit", layer, {0, -230}, {260, 80}, N_("Quit"), Look::Red, set, [menu] { menu->Exit(); }, "icon-close");
  MainMenuLayer* title = layer->AddComponent<MainMenuLayer>();
  title->levelSet = set;
  title->playControl = play;
  return layer;
}

}  // namespace

// ---- the scene ----

void BuildLevelSelect(const std::vector<LevelHandOff::Chapter>& chapters) {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  Camera* camera = cam->AddComponent<Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 9.2f;
  camera->backgroundColor = Color{0.08f, 0.1f, 0.18f, 1};
  cam->transform().SetPosition({0, 0, -20});

  perRow = Screen::height > Screen::width ? kPerRowTall : kPerRowWide;
  size_t most = 0;
  for (const auto& c : chapters) most = std::max(most, c.levels.size());
  // As many rows as the longest chapter takes, and never fewer than four.
  const int rows = std::max(4, (static_cast<int>(most) + perRow - 1) / perRow);

  GameObject* map = GameObject::Create("Map");
  std::vector<GameObject*> lists;
  std::vector<SpriteRenderer*> backgrounds;
  for (size_t i = 0; i < chapters.size(); ++i)
    lists.push_back(BuildLevelList(map, chapters[i], static_cast<int>(i), backgrounds));

  GameObject* overlay = GameObject::Create("CanvasOverlay");
  Overlay::AddCanvas(overlay);
  GameObject* topBar = TopBar(overlay);

  // Chapter tabs along the bottom, each with its lock, between the two arrows; the row shrinks
  // in narrow windows. No taller than the shown tab standing up: at 480 x 320 the map keeps
  // room for two whole rows of stones.
  GameObject* bottomBar = Element("ChapterBar", overlay, {0.5f, 0}, {0.5f, 0}, {0, 0}, {1040, 116});
  bottomBar->GetComponent<UIRect>()->fitInParent = true;
  GameObject* tabs = Element("Chapters", bottomBar, {0.5f, 0}, {0.5f, 0}, {0, 0}, {1040, 116});
  const float tabW = 250;
  const float first = -(static_cast<float>(chapters.size()) - 1) * 0.5f * (tabW + 20);
  std::vector<Chapter*> chapterTabs;
  for (size_t i = 0; i < chapters.size(); ++i) {
    const LevelHandOff::Chapter& c = chapters[i];
    GameObject* tab = Element("Tab" + std::to_string(i), tabs, {0.5f, 0.5f}, {0.5f, 0.5f},
                              {first + static_cast<float>(i) * (tabW + 20), -10}, {tabW, 96});
    const std::string art = c.tab.empty() ? "tab-chapter-" + std::to_string(i + 1) : c.tab;
    AddImage(tab, art.c_str(), true);
    GameObject* label = Element("Label", tab, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 4}, {tabW - 30, 80});
    // One line, shrunk to fit: a wrapped name runs into the lock and the tab's edge.
    AddText(label, c.name, 30)->wrap = false;
    // The lock hangs on the tab's corner, clear of the name.
    GameObject* lock = Element("Lock", tab, {1, 1}, {0.5f, 0.5f}, {-4, 2}, {58, 58});
    AddImage(lock, "lock")->preserveAspect = true;
    lock->GetComponent<Image>()->raycastTarget = false;
    Button* b = tab->AddComponent<Button>();
    Chapter* ch = tab->AddComponent<Chapter>();
    ch->StartIndex = c.startIndex;
    ch->starsRequired = c.starsRequired;
    ch->unlockCost = c.unlockCost;
    ch->levelList = lists[i];
    ch->locked = i != 0;
    Ref<Chapter> self = ch;
    b->onClick.Subscribe(ch, [self] {
      if (self) self->Click();
    });
    chapterTabs.push_back(ch);
  }
  // After the tabs: the chapters settle their locks before the map's start reads them.
  GameObject* holder = GameObject::Create("LevelSet");
  holder->SetActive(false);
  LevelSet* set = holder->AddComponent<LevelSet>();
  for (SpriteRenderer* b : backgrounds) set->backgrounds.emplace_back(b);

  const float tabsHalf = (static_cast<float>(chapters.size()) * (tabW + 20) - 20) * 0.5f;
  // Past the arrows, the way into the level editor; the bar widens to hold it.
  constexpr float kCreateW = 130;
  bottomBar->GetComponent<UIRect>()->sizeDelta.x = 2 * (tabsHalf + 112 + 12 + kCreateW);
  tabs->GetComponent<UIRect>()->sizeDelta.x = 2 * (tabsHalf + 112 + 12 + kCreateW);
  Button* create = MakeButton("Create", bottomBar, {tabsHalf + 124 + kCreateW * 0.5f, -10}, {kCreateW, 84}, N_("Create"),
                              Look::Green, set, [] {
                                LevelEditor::fileToOpen.clear();
                                SceneManager::LoadScene(LevelEditor::sceneName);
                              });
  (void)create;
  Button* prev = MakeButton("PrevChapter", bottomBar, {-tabsHalf - 66, -10}, {92, 92}, "", Look::Normal, set, [set] { set->PrevChapter(); },
             "icon-arrow-left");
  Button* next = MakeButton("NextChapter", bottomBar, {tabsHalf + 66, -10}, {92, 92}, "", Look::Normal, set, [set] { set->NextChapter(); },
             "icon-arrow-right");
  // The bar's right end: shop and "minimise" (the map's main menu control on the desktop).
  Button* shopButton = MakeButton("ShopButton", topBar, {0, 0}, {84, 84}, "", Look::Green, set, [] {}, "icon-shop");
  AtBarEnd(shopButton->gameObject(), 1);
  AtBarEnd(MakeButton("MenuButton", topBar, {0, 0}, {84, 84}, "", Look::Normal, set, [set] { set->MainMenu(); }, "icon-minimise")
               ->gameObject(),
           0);

  // Pop-ups: one container that stays up; each dialog starts hidden.
  GameObject* popups = UI::CreateElement("Popups", overlay);
  popups->GetComponent<UIRect>()->Stretch();
  auto popup = [&](const char* path) -> GameObject* {
    if (!Assets::HasTemplate(path)) return nullptr;
    GameObject* d = Assets::InstantiateUnder(path, popups);
    // Hidden from the start; they wake when they first open.
    if (d) d->SetActive(false);
    return d;
  };
  GameObject* shop = popup("Dialogs/Shop");
  GameObject* powerups = popup("Dialogs/Powerups");
  GameObject* noLife = popup("Dialogs/NoLife");
  GameObject* unlock = popup("Dialogs/UnlockChapter");
  GameObject* notAvailable = popup("Dialogs/NotAvailable");
  // Built after the daily reward so that the age question stands over it on a first visit.
  if (GameObject* daily = popup("Dialogs/DailyReward")) set->dailyRewardDialog = daily->GetComponentInChildren<DailyReward>(true);
  set->ageDialog = popup("Dialogs/Age");
  // Over the dialogs that sell: every row asks here before it spends or when it cannot.
  if (GameObject* askDialog = popup("Dialogs/PurchaseAsk"))
    if (PurchaseAsk* ask = askDialog->GetComponent<PurchaseAsk>()) {
      ask->shopDialog = shop;
      for (PowerupBuyable* row : popups->GetComponentsInChildren<PowerupBuyable>(true)) row->ask = ask;
    }
  set->rateDialog = popup("Dialogs/RateFeedback");
  if (GameObject* settings = popup("Dialogs/Settings")) {
    Ref<GameObject> s = settings;
    AtBarEnd(MakeButton("SettingsButton", topBar, {0, 0}, {84, 84}, "", Look::Normal, set, [s] {
               if (s) s->SetActive(true);
             }, "icon-settings")->gameObject(),
             2);
  }
  if (noLife)
    if (NoLifeDialog* d = noLife->GetComponent<NoLifeDialog>()) d->shopDialog = shop;
  for (Chapter* ch : chapterTabs) ch->unlockDialog = unlock;
  if (shop) {
    Ref<GameObject> s = shop;
    shopButton->onClick.Subscribe(set, [s] {
      if (s) s->SetActive(true);
    });
  }
  if (powerups)
    if (Transform* play = powerups->transform().Find("Panel/Play"))
      play->gameObject()->GetComponent<Button>()->onClick.Subscribe(set, [set] { set->StartLevel(); });

  // The title layer goes over everything else.
  GameObject* title = BuildTitleLayer(overlay, set);

  // The map's corners: the camera widens until these are on screen.
  const float halfW = static_cast<float>(perRow - 1) * 0.5f * kColGap + kLoopReach + 0.3f;
  // Title above the top row, stars and coins under the bottom one; the bars are kept clear by
  // the fit itself.
  const float bottom = kTopRowY - static_cast<float>(rows - 1) * kRowGap - 2.3f;
  for (Vec3 p : {Vec3{-halfW, kTopRowY + 2.0f, 0}, Vec3{halfW, bottom, 0}}) {
    GameObject* fit = GameObject::Create("FitPoint", map);
    fit->transform().SetPosition(p);
    set->fitPoints.emplace_back(fit);
  }

  set->noLifeDialog = noLife;
  set->powerupDialog = powerups;
  set->notAvailableDialog = notAvailable;
  set->mainMenu = title;
  set->chapterContainer = tabs;
  set->prevChapterControl = prev->gameObject();
  set->nextChapterControl = next->gameObject();
  set->enableOnStart.emplace_back(popups);
  set->fitClear = {topBar->GetComponent<UIRect>(), bottomBar->GetComponent<UIRect>()};
  set->stonePitch = {kColGap, kRowGap};

  // The keyboard's and gamepad's way to the stones.
  GameObject* cursor = GameObject::Create("StoneCursor", map);
  StoneCursor* sc = cursor->AddComponent<StoneCursor>();
  sc->map = set;
  // Round what of the stone a player reads with room for the plates behind its labels and
  // the frame's own line, short of the neighbouring stones' labels.
  const Rect box = set->stoneBox;
  SpriteRenderer* frame =
      WorldSprite("Frame", cursor, "cursor-frame-stone", {0, 0, 0}, {box.width + 0.4f, box.height + 0.5f}, 9);
  frame->SetEnabled(false);
  sc->frame = frame;
  holder->SetActive(true);
  if (ScreenPose::OnTheMap()) GameObject::Create("ScreenPose")->AddComponent<ScreenPose>();
}

namespace {
const bool registered = [] {
  SceneManager::Register("LevelSelect", [] { BuildLevelSelect(LevelHandOff::Chapters()); });
  return true;
}();
}  // namespace

}  // namespace velmora
