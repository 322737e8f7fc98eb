#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "engine/window/Window.h"
#include "game/audio/AudioManager.h"
#include "game/dialogs/Motion.h"
#include "game/dialogs/Pause.h"
#include "game/goals/RequirementCounter.h"
#include "game/play/EventDispatcher.h"
#include "game/play/LevelSceneFixture.h"
#include "game/playfield/FallingDiamond.h"
#include "game/playfield/FieldQuery.h"
#include "game/playfield/Fireworks.h"
#include "game/playfield/FlyToUI.h"
#include "game/playfield/SelectionView.h"
#include "game/playfield/TileCursor.h"
#include "game/playfield/TileSpawner.h"
#include "engine/Prefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/navigation/LoadingScreen.h"
#include "game/playfield/Bomb.h"
#include "game/profile/AchievementNotification.h"
#include "game/profile/Achievements.h"
#include "game/profile/Diamonds.h"
#include "support/Environment.h"

namespace velmora::test {
namespace {

// The camera is read at the time of the call, so a point taken before a resize or a scene change
// must not be used after it.
Vec2 OnScreen(Vec3 world) {
  const Vec3 p = Camera::Main()->WorldToScreenPoint(world);
  return {p.x, p.y};
}

// The real "GamePlay" scene with its own floor and spawner, filled until it rests.
class LevelField : public LevelSceneTest {
 protected:
  static Level FieldLevel(int w, int h) {
    Level l = MakeLevel();
    l.fieldSize = {w, h};
    l.enabledTiles = {S("gem-red")};
    l.requirementList.clear();
    return l;
  }
  TileSpawner* PlayAndSettle(const Level& l) {
    GameManager* gm = Play(l);
    if (!gm) return nullptr;
    auto* s = gm->GetComponent<TileSpawner>();
    const size_t full = static_cast<size_t>(s ? s->totalTileCount : 0);
    EXPECT_TRUE(StepUntil([&] { return s->spawnCount > 0 && Tiles().size() == full && !s->moving; }))
        << "the field never filled and came to rest";
    return s;
  }
  static std::vector<GameObject*> Tiles() {
    std::vector<GameObject*> out;
    FieldQuery::TaggedTiles(out);
    return out;
  }
  // A clean engine laid out for a window of w x h: one row of a table of window shapes.
  void AfreshAt(int w, int h) {
    World::Get().Reset();
    App::InitForTests(DataDir());
    Screen::width = w;
    Screen::height = h;
  }
  static int Column(GameObject* g) { return static_cast<int>(g->transform().Position().x); }
  // The tile in a column's row, counted from the bottom.
  static GameObject* At(int column, int row) {
    std::vector<GameObject*> in;
    for (GameObject* t : Tiles())
      if (Column(t) == column) in.push_back(t);
    std::sort(in.begin(), in.end(),
              [](GameObject* a, GameObject* b) { return a->transform().Position().y < b->transform().Position().y; });
    return row < static_cast<int>(in.size()) ? in[static_cast<size_t>(row)] : nullptr;
  }
  // Presses on the first tile and slides over the others, a frame each; LetGo releases.
  void PressAndSlide(std::initializer_list<GameObject*> path) {
    bool first = true;
    for (GameObject* t : path) {
      if (first) Input::InjectPointerDown(OnScreen(t->transform().Position()));
      else Input::InjectPointerMove(OnScreen(t->transform().Position()));
      first = false;
      Step();
    }
  }
  void LetGo(GameObject* on) {
    Input::InjectPointerUp(OnScreen(on->transform().Position()));
    Step();
  }
};

TEST_F(LevelField, TilesRestInRowsFromTheFloorAndTheBottomRowIsInsideTheField) {
  TileSpawner* s = PlayAndSettle(FieldLevel(4, 5));
  ASSERT_NE(s, nullptr);
  std::map<int, std::vector<float>> columns;
  for (GameObject* t : Tiles()) {
    EXPECT_FALSE(s->OutOfPlayfield(t->transform().Position())) << t->transform().Position().y;
    columns[Column(t)].push_back(t->transform().Position().y);
  }
  ASSERT_EQ(columns.size(), 4u);
  for (auto& [c, ys] : columns) {
    std::sort(ys.begin(), ys.end());
    ASSERT_EQ(ys.size(), 5u) << "column " << c;
    // Tiles are one unit high and stand on a floor at 0, so the centres of a column of five lie at
    // 0.5, 1.5, 2.5, 3.5 and 4.5.
    for (size_t r = 0; r < ys.size(); ++r) EXPECT_NEAR(ys[r], 0.5f + static_cast<float>(r), 0.05f) << "column " << c;
  }
}

TEST_F(LevelField, RefillNextToAFixedTileBringsEveryColumnBackToItsHeight) {
  Level l = FieldLevel(3, 6);
  l.fixedTileIndices = {9};  // column 1, row 2
  TileSpawner* s = PlayAndSettle(l);
  ASSERT_NE(s, nullptr);
  GameObject* fixed = At(1, 2);
  ASSERT_NE(fixed, nullptr);
  ASSERT_TRUE(fixed->GetComponent<ClickHandler>()->isFixed);
  ASSERT_TRUE(StepUntil([&]() -> bool { return fixed->GetComponent<RigidBody>()->isKinematic; })) << "the fixed tile never locked";

  // One from above the fixed tile, one from the column beside it.
  for (GameObject* t : {At(1, 4), At(2, 1)}) {
    // Both At lookups in the loop's list were made before the first Pull, so taking out one tile
    // cannot shift the row that the other was found in.
    ASSERT_NE(t, nullptr);
    t->GetComponent<ClickHandler>()->Pull();
  }
  const int before = s->spawnCount;
  ASSERT_TRUE(StepUntil([&] { return s->spawnCount >= before + 2 && !s->moving; })) << "no refill came to rest";
  // A few more cycles: a miscounted column would keep taking tiles.
  const double settled = Time::unscaledTime;
  // The result is ignored on purpose: this only lets three fill intervals pass, in which a surplus
  // tile would appear.
  StepUntil([&] { return Time::unscaledTime > settled + 3 * TileSpawner::fillInterval; });

  std::map<int, int> counts;
  for (GameObject* t : Tiles()) ++counts[Column(t)];
  // Comparing whole maps also catches a tile that strayed into a fourth column. With 18 tiles in
  // place and two spawned for two pulled, neither a missing nor a surplus refill goes unnoticed.
  EXPECT_EQ(counts, (std::map<int, int>{{0, 6}, {1, 6}, {2, 6}}));
  EXPECT_EQ(s->spawnCount, before + 2);
  EXPECT_NEAR(fixed->transform().Position().y, 2.5f, 0.05f);
}

TEST_F(LevelField, RocketAlongTheBottomRowHoldsBackTheRefill) {
  TileSpawner* s = PlayAndSettle(FieldLevel(6, 4));
  ASSERT_NE(s, nullptr);
  GameObject* tile = At(0, 0);
  ASSERT_NE(tile, nullptr);
  auto* rocket = tile->AddComponent<Fireworks>();
  Step();
  tile->transform().SetLocalEulerAngles({0, 0, 270});  // to the right, along its row
  rocket->Launch();
  ASSERT_EQ(s->spawnBlockers.size(), 1u);
  // The capture begins after the launch, so the spawn lines of the first fill cannot be mistaken
  // for a refill under the rocket.
  LogCapture log;
  // The wait ends at whichever message comes first, and the two checks after it tell which one it
  // was.
  ASSERT_TRUE(StepUntil([&] { return log.Contains("spawnblocker not null, returning") || log.Contains("Spawn pos: "); }));
  EXPECT_TRUE(log.Contains("spawnblocker not null, returning"));
  EXPECT_FALSE(log.Contains("Spawn pos: ")) << "the field refilled under a flying rocket";
}

// The screen point of a world position, and the centre of an on-screen element.
Vec2 CentreOf(const char* name) {
  GameObject* g = GameObject::Find(name);
  // A missing object fails here and then yields an empty rectangle, so the caller gets the point
  // (0, 0) instead of a null access.
  EXPECT_NE(g, nullptr) << name;
  const Rect r = g ? g->GetComponent<UIRect>()->ScreenRect() : Rect{};
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

TEST_F(LevelField, APlayersPressSlideAndReleaseCollectRealTiles_ThePauseControlStopsAndResumes) {
  Level l = FieldLevel(5, 5);
  // Five are asked for and three get collected, so two remain and the level stays in play for the
  // pause part. The field holds 25 tiles, so the refill brings the spawn count to 28.
  l.requirementList = {{S("gem-red"), 5}};
  TileSpawner* s = PlayAndSettle(l);
  ASSERT_NE(s, nullptr);
  GameManager* gm = GameManager::Instance();
  GameObject *a = At(1, 0), *b = At(2, 0), *c = At(2, 1);
  int collected = 0;
  // The address of the local counter is the key of this subscription. It must be removed with the
  // same key before the counter goes out of scope, since the event outlives the test.
  EventDispatcher::TilesCollected.Subscribe(&collected, [&](const std::string&, int n) { collected += n; });

  PressAndSlide({a, b, c});
  EXPECT_EQ(Selected(gm), (std::vector<GameObject*>{a, b, c}));
  LetGo(c);
  EXPECT_EQ(collected, 3);
  EXPECT_EQ(gm->requirementCounters[0]->remaining(), 2);
  for (GameObject* t : {a, b, c}) EXPECT_TRUE(t->GetComponent<ClickHandler>()->beingCollected);

  // The pause control stops the clock; the field does not take the pointer under the panel.
  ASSERT_TRUE(StepUntil([&] { return !s->moving && s->spawnCount == 28; })) << "no refill came to rest";
  Pause* pause = GameObject::FindObjectOfType<Pause>();
  Input::InjectClick(CentreOf("PauseButton"));
  Step();
  ASSERT_TRUE(pause->pauseDialog->ActiveInHierarchy());
  EXPECT_EQ(Time::timeScale, 0);
  // A tile under the dimmed backdrop, not under one of the panel's buttons.
  GameObject* d = nullptr;
  for (GameObject* t : Tiles())
    if (!UI::ControlAt(OnScreen(t->transform().Position()))) d = t;
  // The loop keeps the last tile with no control over it. Without such a tile the click could land
  // on a panel button and prove nothing about the field.
  ASSERT_NE(d, nullptr);
  Input::InjectClick(OnScreen(d->transform().Position()));
  Step();
  EXPECT_TRUE(Selected(gm).empty()) << "a tap through the pause panel";
  Input::InjectClick(CentreOf("Resume"));
  Step();
  EXPECT_FALSE(pause->pauseDialog->ActiveInHierarchy());
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(gm->GameState(), GameManager::State::Playing);
  EventDispatcher::TilesCollected.Unsubscribe(&collected);
}

// The same scene in a real window on SDL's dummy video driver, so resizes come as they do
// on the desktop.
class LevelFieldInAWindow : public LevelField {
 protected:
  void SetUp() override {
    LevelField::SetUp();
    // SDL reads both variables when its video and renderer start, so they have to be set before
    // Window::Install. A machine without the dummy driver gets a skipped test, not a failed one.
    ChangeEnvironment("SDL_VIDEODRIVER", "dummy");
    ChangeEnvironment("SDL_RENDER_DRIVER", "software");
    Window::Install();
    if (!Window::Current()) GTEST_SKIP() << "no dummy video driver";
  }
  void TearDown() override {
    LevelField::TearDown();
    ChangeEnvironment("SDL_VIDEODRIVER", nullptr);
    ChangeEnvironment("SDL_RENDER_DRIVER", nullptr);
  }
};

TEST_F(LevelFieldInAWindow, AfterAResizeTheOverlayScalesAndThePointerStillFindsItsTile) {
  TileSpawner* s = PlayAndSettle(FieldLevel(5, 5));
  ASSERT_NE(s, nullptr);
  SDL_SetWindowSize(Window::Current()->sdl(), 900, 1000);
  // The new size reaches Screen only as frames run and window events are handled, so it is waited
  // for rather than assumed after the SDL call. The further Step gives the layout a frame at that
  // size.
  ASSERT_TRUE(StepUntil([] { return Screen::width == 900 && Screen::height == 1000; }, 2)) << "the resize never arrived";
  Step();

  // The overlay covers the new screen, and its corner displays keep their place and size at
  // the overlay's new scale.
  Canvas* overlay = GameObject::Find("CanvasOverlay")->GetComponent<Canvas>();
  const float scale = overlay->scaleFactor();
  const Rect all = overlay->GetComponent<UIRect>()->ScreenRect();
  EXPECT_NEAR(all.width, 900, 0.5f);
  EXPECT_NEAR(all.height, 1000, 0.5f);
  const Rect coins = GameObject::Find("LevelCoins")->GetComponent<UIRect>()->ScreenRect();
  // The y axis points up, so the top edge is y plus height. At a scale of 1.5 the display starts
  // 30 pixels from the left, ends at 970, 30 below the top, and is 96 wide.
  EXPECT_NEAR(coins.x, 20 * scale, 0.5f);
  EXPECT_NEAR(coins.y + coins.height, 1000 - 20 * scale, 0.5f);
  EXPECT_NEAR(coins.width, 64 * scale, 0.5f);

  // A press on a tile and a slide onto its neighbour pick those very tiles.
  GameManager* gm = GameManager::Instance();
  GameObject *a = At(2, 1), *b = At(3, 1);
  // Both points are taken after the resize. The bounds checked below rule out a press that misses
  // the window altogether.
  const Vec2 pa = OnScreen(a->transform().Position()), pb = OnScreen(b->transform().Position());
  for (Vec2 p : {pa, pb}) {
    EXPECT_GT(p.x, 0);
    EXPECT_LT(p.x, 900);
    EXPECT_GT(p.y, 0);
    EXPECT_LT(p.y, 1000);
  }
  Input::InjectPointerDown(pa);
  Step();
  Input::InjectPointerMove(pb);
  Step();
  EXPECT_EQ(Selected(gm), (std::vector<GameObject*>{a, b}));
  Input::InjectPointerUp(pb);
  Step();
}

TEST_F(LevelField, ACaughtDiamondDocksBesideTheOverlaysDiamondsDisplay) {
  ASSERT_NE(PlayAndSettle(FieldLevel(6, 6)), nullptr);
  GameObject* display = GameObject::Find("Diamonds");
  ASSERT_NE(display, nullptr) << "the level overlay shows the diamonds";
  ASSERT_NE(display->GetComponent<Diamonds>(), nullptr);
  UIRect* rect = display->GetComponent<UIRect>();
  ASSERT_NE(rect, nullptr);

  GameObject* d = Assets::Instantiate("FallingDiamond");
  auto* diamond = d->GetComponent<FallingDiamond>();
  diamond->maxxcoord = 6;
  Step();
  diamond->Release();
  StepSeconds(0.2);
  // The catch is called directly instead of steering the pointer onto a falling target, so the
  // test depends on the flight to the display and not on the aim.
  diamond->OnPointerEnter();
  FlyToUI* fly = d->GetComponent<FlyToUI>();
  ASSERT_TRUE(StepUntil([&] { return fly->freeze; }, 5)) << "the diamond never docked";
  Camera* cam = Camera::Main();
  const Vec3 at = cam->WorldToScreenPoint(d->transform().Position());
  const Rect r = rect->ScreenRect();
  // The dock lies one and a half widths to the right of the display's position and one height
  // below it. For a display at (100, 200) that is 40 wide and 30 high, the diamond should stop at
  // (160, 170), within a pixel.
  EXPECT_NEAR(at.x, rect->position().x + 1.5f * r.width, 1);
  EXPECT_NEAR(at.y, rect->position().y - r.height, 1);
  EXPECT_GT(at.y, 0);
  EXPECT_LT(at.x, static_cast<float>(Screen::width));
}

// An achievement banner over the level stands clear of the goal counters, the timer, the
// coins, the pause control and every tile, at every window shape.
TEST_F(LevelField, AnAchievementBannerCoversNoGoalCounterTileOrControl) {
  struct Size {
    int w, h;
  } sizes[] = {{480, 320}, {640, 360}, {560, 760}, {1200, 400}, {1280, 720}, {1920, 1080}};
  const int keepW = Screen::width, keepH = Screen::height;
  for (const Size& z : sizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    AfreshAt(z.w, z.h);
    // Achieved afresh each round.
    for (const auto& a : Achievements::Catalogue()) Prefs::DeleteKey(a.prefsKey());
    Level l = FieldLevel(6, 7);
    l.requirementList = {{S("gem-red"), 15}, {S("gem-red"), 12}};
    ASSERT_NE(PlayAndSettle(l), nullptr);
    GameManager* gm = GameManager::Instance();
    ASSERT_EQ(gm->requirementCounters.size(), 2u);
    Bomb::Explosion.Raise();
    auto* banner = GameObject::FindObjectOfType<AchievementNotification>();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(StepUntil([&] { return banner->GetComponent<CanvasGroup>()->alpha >= 1; }, 3));
    const Rect b = banner->GetComponent<UIRect>()->ScreenRect();
    EXPECT_GE(b.x, 0);
    EXPECT_LE(b.x + b.width, static_cast<float>(z.w));
    EXPECT_GE(b.y, 0);

    auto apart = [&](const Rect& r, const std::string& what) {
      const Rect c = b.Intersection(r);
      EXPECT_TRUE(c.width <= 0.5f || c.height <= 0.5f) << "the banner covers " << what;
    };
    Camera* cam = Camera::Main();
    auto worldRect = [&](const SpriteRenderer* sr) {
      const Vec3 p = sr->transform().Position();
      const Vec3 lo = cam->WorldToScreenPoint(p - Vec3{sr->size.x * 0.5f, sr->size.y * 0.5f, 0});
      const Vec3 hi = cam->WorldToScreenPoint(p + Vec3{sr->size.x * 0.5f, sr->size.y * 0.5f, 0});
      return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    };
    for (auto& c : gm->requirementCounters)
      for (SpriteRenderer* sr : c->gameObject()->GetComponentsInChildren<SpriteRenderer>()) apart(worldRect(sr), "a goal counter");
    for (GameObject* t : Tiles())
      for (SpriteRenderer* sr : t->GetComponentsInChildren<SpriteRenderer>()) apart(worldRect(sr), "a tile");
    for (const char* name : {"LevelCoins", "Diamonds", "StopWatch", "PauseButton"})
      if (GameObject* g = GameObject::Find(name)) apart(g->GetComponent<UIRect>()->ScreenRect(), name);
  }
  Screen::width = keepW;
  Screen::height = keepH;
}

// The moves left stand over the field, whole inside the window and clear of the overlay, at
// every window shape.
TEST_F(LevelField, TheMovesLeftShowOverTheFieldAtEveryWindowShape) {
  struct Size {
    int w, h;
  } sizes[] = {{480, 320}, {560, 760}, {720, 1000}, {1280, 720}, {1920, 1080}};
  const int keepW = Screen::width, keepH = Screen::height;
  for (const Size& z : sizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    AfreshAt(z.w, z.h);
    Level l = FieldLevel(7, 8);
    l.scriptClass = "MoveCount";
    l.timeSeconds = 0;
    l.requirementList = {{S("gem-red"), 20}, {S("gem-red"), 18}};
    ASSERT_NE(PlayAndSettle(l), nullptr);
    GameObject* counter = GameObject::Find("MoveCounter");
    ASSERT_NE(counter, nullptr);
    Camera* cam = Camera::Main();
    for (SpriteRenderer* sr : counter->GetComponentsInChildren<SpriteRenderer>()) {
      const Vec3 p = sr->transform().Position();
      const Vec3 lo = cam->WorldToScreenPoint(p - Vec3{sr->size.x * 0.5f, sr->size.y * 0.5f, 0});
      const Vec3 hi = cam->WorldToScreenPoint(p + Vec3{sr->size.x * 0.5f, sr->size.y * 0.5f, 0});
      EXPECT_GE(lo.x, 0);
      EXPECT_GE(lo.y, 0);
      EXPECT_LE(hi.x, static_cast<float>(z.w));
      EXPECT_LE(hi.y, static_cast<float>(z.h));
      EXPECT_EQ(UI::RaycastAt(OnScreen(p)), nullptr) << "under the overlay";
      EXPECT_GT(p.y, 8.0f) << "not over the field";
    }
  }
  Screen::width = keepW;
  Screen::height = keepH;
}

// A level starts under the loading screen, where a banner raised at its start would play out
// unseen: it waits for the loading screen to go and then shows for its whole time.
TEST_F(LevelField, AnAchievementEarnedAsALevelStartsShowsOnceTheLoadingScreenHasGone) {
  PlayerData* pd = Profile();
  pd->data.coins = 1500;  // "Pocket money", tested as a level starts
  // A loading screen that holds its hint for its full time, as on most starts.
  Prefs::SetString(LoadingScreen::prefs, R"({"totalLoadingTime":1,"hintsShown":0})");
  GameObject* ls = Assets::Instantiate("LoadingScreen");
  // The loading screen has to outlive the scene change it carries out, because the test goes on
  // asking it whether loading is over.
  GameObject::DontDestroyOnLoad(ls);
  Step();
  LoadingScreen* loading = LoadingScreen::Instance();
  ASSERT_NE(loading, nullptr);
  Level l = FieldLevel(5, 5);
  // The level is handed over through this preference, so it must be written before LoadScene
  // starts the scene that reads it.
  Prefs::SetString("currentlevel", l.ToJsonString());
  loading->LoadScene(l.SceneToLoad());
  Step();
  ASSERT_TRUE(loading->Loading());
  // A Ref turns empty when its object is destroyed. The last check relies on this to see the
  // banner go, and a plain pointer would be left dangling.
  Ref<AchievementNotification> banner;
  bool seenUnderLoading = false;
  ASSERT_TRUE(StepUntil([&] {
    if (!banner) banner = GameObject::FindObjectOfType<AchievementNotification>();
    // The condition is evaluated frame by frame, so even a short flash of the banner during
    // loading is remembered after it has faded.
    if (banner && loading->Loading() && banner->GetComponent<CanvasGroup>()->alpha > 0) seenUnderLoading = true;
    return !loading->Loading();
  }, 10));
  ASSERT_TRUE(banner) << "the level's start raised a banner";
  EXPECT_EQ(banner->text->text, "Achieved: Pocket money");
  EXPECT_FALSE(seenUnderLoading) << "the banner began under the loading screen";
  // Fully shown from one second after the loading screen went until three.
  StepSeconds(1.1);
  ASSERT_TRUE(banner);
  EXPECT_FLOAT_EQ(banner->GetComponent<CanvasGroup>()->alpha, 1);
  // Together with the 1.1 seconds before, this reaches 2.8 seconds, shortly before the banner's
  // fully shown time ends at three.
  StepSeconds(1.7);
  ASSERT_TRUE(banner) << "gone too soon after the loading screen";
  EXPECT_FLOAT_EQ(banner->GetComponent<CanvasGroup>()->alpha, 1);
  EXPECT_TRUE(StepUntil([&] { return !banner; }, 2));
}

// However a slide begins (in a gap, or on a stone that cannot join it far from where it goes),
// letting go over the last stone it selected collects it; a slide begun in a gap collects
// wherever it is let go, as one begun on a stone does.
TEST_F(LevelField, ASlideCollectsWhenLetGoOverItsLastStoneHoweverItBegan) {
  struct Case {
    const char* name;
    bool pressOnFrozen;     // else in the gap above column 4
    bool letGoOverTheLast;  // else in the gap above column 4
  } cases[] = {
      {"begun in a gap, let go over the last", false, true},
      {"begun in a gap, let go in the gap", false, false},
      {"begun on a frozen stone far away", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().Reset();
    App::InitForTests(DataDir());
    Input::Reset();
    Level l = FieldLevel(5, 4);
    l.requirementList = {{S("gem-red"), 20}};
    l.frozenTileIndices = {1};  // column 0, bottom row
    ASSERT_NE(PlayAndSettle(l), nullptr);
    GameManager* gm = GameManager::Instance();
    int collected = 0;
    EventDispatcher::TilesCollected.Subscribe(&collected, [&](const std::string&, int n) { collected += n; });
    GameObject *frozen = At(0, 0), *top = At(4, 3), *below = At(4, 2), *last = At(3, 2);
    ASSERT_TRUE(Click(frozen)->isFrozen);
    const Vec2 gap = OnScreen(top->transform().Position() + Vec3{0, 1.2f, 0});
    ASSERT_EQ(UI::RaycastAt(gap), nullptr);
    Input::InjectPointerDown(c.pressOnFrozen ? OnScreen(frozen->transform().Position()) : gap);
    Step();
    for (GameObject* t : {top, below, last}) {
      Input::InjectPointerMove(OnScreen(t->transform().Position()));
      Step();
    }
    EXPECT_EQ(Selected(gm), (std::vector<GameObject*>{top, below, last}));
    Input::InjectPointerUp(c.letGoOverTheLast ? OnScreen(last->transform().Position()) : gap);
    Step();
    EXPECT_EQ(collected, 3);
    for (GameObject* t : {top, below, last}) EXPECT_TRUE(Click(t)->beingCollected);
    EventDispatcher::TilesCollected.Unsubscribe(&collected);
  }
}

TEST_F(LevelField, AStoneLetGoWithoutASlideIsAnsweredAndTheAnswerFades_ARealSlideIsNot) {
  Level l = FieldLevel(5, 5);
  // A goal of 20 is far more than the two tiles this test collects, so the level cannot be won and
  // stop taking input halfway.
  l.requirementList = {{S("gem-red"), 20}};
  ASSERT_NE(PlayAndSettle(l), nullptr);
  GameManager* gm = GameManager::Instance();
  auto* view = GameObject::FindObjectOfType<SelectionView>();
  ASSERT_NE(view, nullptr);
  size_t refused = 0;
  // The event carries the positions of the refused stones, so the counter adds up stones rather
  // than events: one tap on one stone gives 1.
  GameManager::SlideRefused.Subscribe(&refused, [&](const std::vector<Vec3>& at) { refused += at.size(); });
  GameObject* a = At(1, 0);
  Input::InjectClick(OnScreen(a->transform().Position()));
  Step();
  EXPECT_TRUE(Selected(gm).empty());
  EXPECT_EQ(refused, 1u);
  EXPECT_EQ(view->refusedShown(), 1);
  EXPECT_EQ(view->ringsShown(), 0);
  ASSERT_TRUE(StepUntil([&] { return view->refusedShown() == 0; }, 2)) << "the answer never faded";

  GameObject *b = At(3, 0), *c = At(4, 0);
  PressAndSlide({b, c});
  LetGo(c);
  EXPECT_EQ(refused, 1u) << "a slide that collects is not refused";
  EXPECT_EQ(view->refusedShown(), 0);
  GameManager::SlideRefused.Unsubscribe(&refused);
}

// The answer to a refused stone, heard through the game's own sound effects and seen with
// and without the player's wish for less motion.
TEST_F(LevelField, ARefusedStoneSoundsWrongOnceAndItsRingsShakeLessWithLessMotion) {
  // The audio manager is created before the level and kept over the scene change, so it is already
  // there when the first move is refused.
  GameObject* sound = Assets::Instantiate("Audio/AudioManager");
  GameObject::DontDestroyOnLoad(sound);
  Level l = FieldLevel(5, 5);
  l.requirementList = {{S("gem-red"), 20}};
  ASSERT_NE(PlayAndSettle(l), nullptr);
  AudioManager* audio = AudioManager::Instance();
  ASSERT_NE(audio, nullptr);
  auto* view = GameObject::FindObjectOfType<SelectionView>();
  ASSERT_NE(view, nullptr);
  auto wrongs = [&] {
    int n = 0;
    // The whole condition is worth 1 or 0, and a null clip is passed over before its name is read.
    for (const AudioClip* c : audio->source()->PlayingClips()) n += c && c->name == "wrong";
    return n;
  };
  // How far the red rings stray sideways from the stone while the answer lasts, and the most
  // wrong-move sounds heard at once meanwhile.
  struct Answer {
    float shake = 0;
    int sounds = 0;
  };
  auto tap = [&](GameObject* stone) {
    // Stopping the source clears sounds left from the field or from an earlier tap, so the count
    // belongs to this tap alone.
    audio->source()->Stop();
    const Vec3 p = stone->transform().Position();
    Input::InjectClick(OnScreen(p));
    Step();
    EXPECT_EQ(view->refusedShown(), 1);
    Answer a;
    while (view->refusedShown() > 0) {
      // Sounds and shake are sampled before each further frame, and the maxima are kept. Sounds
      // that overlap show up as a count of 2, and the widest swing survives the fade.
      a.sounds = std::max(a.sounds, wrongs());
      for (GameObject* g : GameObject::AllObjects())
        if (auto* r = g->GetComponent<SpriteRenderer>(); r && g->name == "selection-ring" && r->enabled())
          a.shake = std::max(a.shake, std::fabs(g->transform().Position().x - p.x));
      Step();
    }
    return a;
  };

  const Answer full = tap(At(1, 0));
  EXPECT_EQ(full.sounds, 1) << "the wrong-move sound plays once for one refused stone";
  Motion::SetReduced(true);
  const Answer less = tap(At(3, 0));
  EXPECT_EQ(less.sounds, 1) << "less motion keeps the sound";
  const float calm = less.shake;
  EXPECT_GT(full.shake, 0.03f);
  EXPECT_GT(calm, 0.0f) << "the rings still stir, a little";
  // The small allowance covers rounding: if the full shake is 0.1, the reduced one may be 0.1
  // times the share plus 0.001. The two checks above it keep the comparison from passing with
  // rings that never moved.
  EXPECT_LE(calm, full.shake * Motion::reducedShare + 1e-3f);
}

// Without a mouse: the keys alone, or a gamepad alone, turn the start page, play the level
// to a win with the tile cursor and leave through the win dialogs to the map.
class LevelWithoutAMouse : public LevelField {
 protected:
  static void Hold(bool pad, velmora::Key k, bool down) {
    if (!pad) {
      down ? Input::InjectKeyDown(k) : Input::InjectKeyUp(k);
      return;
    }
    using B = GamepadButton;
    // The four arrows become the directional pad and any other key becomes A, so Return and Space
    // are the same button on a gamepad. Escape or Tab would also turn into A, so tests of those
    // keys pass false for pad.
    const B b = k == velmora::Key::Left    ? B::DpadLeft
                : k == velmora::Key::Right ? B::DpadRight
                : k == velmora::Key::Up    ? B::DpadUp
                : k == velmora::Key::Down  ? B::DpadDown
                                           : B::A;
    Input::InjectGamepadButton(b, down);
  }
  static void Tap(bool pad, velmora::Key k) {
    // Press and release get a frame each. Injected into the same frame, they could not be told
    // apart from a key that was never held.
    Hold(pad, k, true);
    Step();
    Hold(pad, k, false);
    Step();
  }
  // The arrow that takes the cursor from one tile towards another.
  static velmora::Key Toward(GameObject* from, GameObject* to) {
    if (!from) return velmora::Key::Right;  // the first press only shows the cursor
    const Vec3 d = to->transform().Position() - from->transform().Position();
    // The sideways distance is closed first, then the height. With the target 2 to the right and 1
    // up, repeated calls give Right, Right, Up, and the half-unit margin ignores small offsets of
    // resting tiles.
    if (std::fabs(d.x) > 0.5f) return d.x > 0 ? velmora::Key::Right : velmora::Key::Left;
    return d.y > 0 ? velmora::Key::Up : velmora::Key::Down;
  }
  // Two selectable tiles of a kind side by side or one on the other, of the wanted kind if any.
  static std::pair<GameObject*, GameObject*> Pair(const Sprite* wanted) {
    std::pair<GameObject*, GameObject*> any{nullptr, nullptr};
    for (GameObject* a : Tiles())
      for (GameObject* b : Tiles()) {
        ClickHandler *ca = Click(a), *cb = Click(b);
        if (a == b || !ca->isSelectable() || !cb->isSelectable() || ca->type() != cb->type()) continue;
        const Vec3 d = b->transform().Position() - a->transform().Position();
        // Tiles stand about one unit apart, so 1.3 reaches the direct neighbour but not the next
        // one at 2. A diagonal neighbour is off by 1 both ways and fails both tests.
        const bool beside = std::fabs(d.y) < 0.3f && std::fabs(d.x) < 1.3f;
        const bool above = std::fabs(d.x) < 0.3f && std::fabs(d.y) < 1.3f;
        if (!beside && !above) continue;
        if (ca->type() == wanted) return {a, b};
        // The first pair of another kind is only a fallback: collecting it changes the field when
        // no wanted pair lies together. Both pointers stay null if there is no pair at all.
        if (!any.first) any = {a, b};
      }
    return any;
  }
};

TEST_F(LevelWithoutAMouse, KeysAloneOrAGamepadAloneWinALevel) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "gamepad" : "keyboard");
    // The second run must not inherit the first one's scene, preferences or random sequence, so
    // everything is reset before the level is played again with the other device.
    World::Get().Reset();
    App::InitForTests(DataDir());
    Prefs::DeleteAll();
    Random::Seed(77);
    const velmora::Key press = pad ? velmora::Key::Return : velmora::Key::Space;
    Level l = FieldLevel(5, 5);
    l.enabledTiles = {S("gem-red"), S("gem-blue")};
    l.requirementList = {{S("gem-red"), 6}};
    l.dialogs = {{nullptr, "Collect six red stones."}};
    GameManager* gm = Play(l);
    ASSERT_EQ(gm->GameState(), GameManager::State::StartDialog);
    // The first press shows the focus on the page's button, the next presses it.
    ASSERT_TRUE(StepUntil([&] {
      // The condition also does the pressing: while the page is open, each evaluation taps once
      // more, and the wait ends as soon as play begins.
      if (gm->GameState() == GameManager::State::Playing) return true;
      Tap(pad, velmora::Key::Return);
      return false;
    }, 20)) << "the start page did not close";
    auto* s = gm->GetComponent<TileSpawner>();
    auto* cursor = GameObject::FindObjectOfType<TileCursor>();
    ASSERT_NE(cursor, nullptr);
    auto* view = GameObject::FindObjectOfType<SelectionView>();
    ASSERT_NE(view, nullptr);
    int collected = 0;
    EventDispatcher::TilesCollected.Subscribe(&collected, [&](const std::string&, int n) { collected += n; });

    // Three red pairs meet the goal of six, but a round may have to take a blue pair that does not
    // count. The limit of 30 ends a run that makes no progress.
    for (int round = 0; round < 30 && gm->GameState() == GameManager::State::Playing; ++round) {
      ASSERT_TRUE(StepUntil([&] { return s->spawnCount > 0 && !s->moving && Tiles().size() == 25; })) << "the field never came to rest";
      auto [a, b] = Pair(S("gem-red"));
      ASSERT_NE(a, nullptr) << "no two stones of a kind together";
      for (int i = 0; i < 30 && cursor->tile() != a; ++i) Tap(pad, Toward(cursor->tile(), a));
      ASSERT_EQ(cursor->tile(), a) << "the arrows never reached the stone";
      EXPECT_TRUE(cursor->shown());
      Hold(pad, press, true);
      // The button stays down while the arrow is tapped, which turns the cursor's step into a
      // slide. Releasing it before the arrow would leave one stone selected and collect nothing.
      Step();
      Tap(pad, Toward(a, b));
      ASSERT_EQ(cursor->tile(), b) << "one step did not reach the neighbour";
      EXPECT_EQ(Selected(gm), (std::vector<GameObject*>{a, b})) << "the held button slides like a held pointer";
      // The held slide shows: a ring on each stone, the bar between them, the count.
      EXPECT_EQ(view->ringsShown(), 2);
      EXPECT_EQ(view->linksShown(), 1);
      EXPECT_EQ(view->count()->text, "2");
      EXPECT_TRUE(view->count()->enabled());
      // The count is read before the release, so the check measures this slide alone, whichever
      // kind of stone it took.
      const int before = collected;
      Hold(pad, press, false);
      Step();
      EXPECT_EQ(collected, before + 2) << "letting go collects the slide";
      EXPECT_EQ(view->ringsShown(), 0);
      EXPECT_FALSE(view->count()->enabled());
    }
    EventDispatcher::TilesCollected.Unsubscribe(&collected);
    ASSERT_EQ(gm->GameState(), GameManager::State::FinishDialog) << "the level was not won";
    EXPECT_GT(gm->stars, 0);
    ASSERT_TRUE(StepUntil([&] {
      if (SceneManager::ActiveScene() == "LevelSelect") return true;
      Tap(pad, velmora::Key::Return);
      return false;
    }, 60)) << "the win dialogs did not lead back to the map, state " << GameManager::StateName(gm->GameState());
  }
}

TEST_F(LevelWithoutAMouse, EscPausesAndASecondEscResumes_ThePauseControlAnswersOnlyInPlay) {
  Level l = FieldLevel(4, 4);
  l.dialogs = {{nullptr, "Hello."}};
  GameManager* gm = Play(l);
  Step();
  Button* pauseControl = GameObject::Find("PauseButton")->GetComponent<Button>();
  Pause* pause = GameObject::FindObjectOfType<Pause>();
  EXPECT_FALSE(pauseControl->IsInteractable()) << "it would stop the clock under the start pages";
  // The pause control is tested again only after the start page has been closed with Return,
  // because the game state decides whether it answers.
  ASSERT_TRUE(StepUntil([&] {
    if (gm->GameState() == GameManager::State::Playing) return true;
    Tap(false, velmora::Key::Return);
    return false;
  }, 20));
  Step();
  EXPECT_TRUE(pauseControl->IsInteractable());

  Tap(false, velmora::Key::Escape);
  ASSERT_TRUE(pause->pauseDialog->ActiveInHierarchy());
  EXPECT_EQ(Time::timeScale, 0);
  // Once the panel is up, the focus goes through its buttons only: the control under it is covered.
  Button* resume = GameObject::Find("Resume")->GetComponent<Button>();
  ASSERT_TRUE(StepUntil([&] { return UI::Reachable(resume); }, 5));
  // Four presses of Tab move the focus repeatedly, so a covered control that is still in the focus
  // order has several chances to turn up.
  for (int i = 0; i < 4; ++i) {
    Tap(false, velmora::Key::Tab);
    ASSERT_NE(UI::focusedControl(), nullptr);
    EXPECT_NE(UI::focusedControl(), pauseControl);
  }
  Tap(false, velmora::Key::Escape);
  EXPECT_FALSE(pause->pauseDialog->ActiveInHierarchy());
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(gm->GameState(), GameManager::State::Playing);
}


// The field's frame takes the arrows again as soon as a dialog over the field has gone: after
// Esc and Esc, the pause menu's buttons, and a start page passed with the keys.
TEST_F(LevelWithoutAMouse, AfterADialogClosesTheArrowsMoveTheFieldsFrameAtOnce) {
  Level l = FieldLevel(5, 5);
  l.enabledTiles = {S("gem-red"), S("gem-blue")};
  GameManager* gm = Play(l);
  auto* s = gm->GetComponent<TileSpawner>();
  ASSERT_TRUE(StepUntil([&] { return s->spawnCount > 0 && !s->moving && Tiles().size() == 25; }));
  auto* cursor = GameObject::FindObjectOfType<TileCursor>();
  ASSERT_NE(cursor, nullptr);
  Tap(false, velmora::Key::Right);  // shows the frame
  ASSERT_TRUE(cursor->shown());
  struct Round {
    const char* name;
    std::vector<velmora::Key> keys;
  } rounds[] = {
      {"Esc, Esc", {velmora::Key::Escape, velmora::Key::Escape}},
      {"Esc, Tab to Resume, Enter", {velmora::Key::Escape, velmora::Key::Tab, velmora::Key::Return}},
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.name);
    for (velmora::Key k : r.keys) {
      Tap(false, k);
      Step(20);  // the panel settles; a focus it was given shows
    }
    ASSERT_EQ(Time::timeScale, 1);
    GameObject* before = cursor->tile();
    ASSERT_NE(before, nullptr);
    for (velmora::Key k : {velmora::Key::Right, velmora::Key::Left, velmora::Key::Up, velmora::Key::Down}) {
      if (cursor->tile() != before) break;
      Tap(false, k);
    }
    EXPECT_NE(cursor->tile(), before) << "no arrow moved the frame";
    EXPECT_EQ(UI::focusedControl(), nullptr) << "the arrows went to a control instead";
  }
}

}  // namespace
}  // namespace velmora::test
