// The level map through its real scene: what opens, what can be played, the marker, the
// chapter locks and paging, the selection lock, and the way to a level and back.
#include <filesystem>
#include <functional>

#include "engine/App.h"
#include "engine/BuildSettings.h"
#include "engine/ads/LocalAdPlatform.h"
#include "engine/Log.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UI.h"
#include "engine/ui/Selectable.h"
#include "game/ads/AdManager.h"
#include "game/dialogs/DialogZoom.h"
#include "game/dialogs/NoLifeDialog.h"
#include "game/goals/RequirementCounter.h"
#include "game/profile/PowerupBuyable.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"
#include "game/navigation/MainMenuLayer.h"
#include "game/navigation/StoneCursor.h"
#include "game/navigation/UnlockChapter.h"
#include "game/navigation/MapFixture.h"

namespace velmora::test {
namespace {

std::string ImageOf(LevelStone* s) {
  const Sprite* sp = s->mapImage ? s->mapImage->sprite : nullptr;
  return sp ? sp->name : "";
}

int MarkedStone(LevelSet* set) {
  int marked = -1, count = 0;
  for (size_t i = 0; i < set->levelStones.size(); ++i)
    if (set->levelStones[i]->Marked()) {
      marked = static_cast<int>(i);
      ++count;
    }
  return count == 1 ? marked : -2;
}

bool LockShown(Chapter* c) {
  Transform* lock = c->transform().Find("Lock");
  return lock && lock->gameObject()->ActiveSelf();
}

TEST_F(MapTest, AFreshProfileOpensTheFirstChapterWithOnlyItsFirstStonePlayableAndMarked) {
  Boot();
  LogCapture log;
  LevelSet* set = OpenMap();
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(log.Contains("Level to focus on: 0"));
  ASSERT_EQ(set->chapters.size(), 3u);
  EXPECT_EQ(set->selectedChapterIndex, 0);
  ASSERT_EQ(set->levelStones.size(), 4u);
  EXPECT_EQ(MarkedStone(set), 0);
  EXPECT_EQ(ImageOf(set->levelStones[0].Get()), "stone-next");
  for (int i = 1; i < 4; ++i) {
    EXPECT_FALSE(set->levelStones[static_cast<size_t>(i)]->available());
    EXPECT_EQ(ImageOf(set->levelStones[static_cast<size_t>(i)].Get()), "stone-locked");
    EXPECT_TRUE(set->levelStones[static_cast<size_t>(i)]->lockMark->ActiveSelf());
  }
  EXPECT_FALSE(LockShown(set->chapters[0].Get()));
  EXPECT_TRUE(LockShown(set->chapters[1].Get()));
  EXPECT_TRUE(set->chapters[2]->locked);
  // Only the chapter shown has its stones (and background) up.
  EXPECT_TRUE(set->chapters[0]->LevelsContainer()->ActiveSelf());
  EXPECT_FALSE(set->chapters[1]->LevelsContainer()->ActiveSelf());
}

TEST_F(MapTest, StarsOpenAChapterWhoseFirstLevelPlaysWhileItsSecondWaits) {
  Boot();
  Won(0, 40, 3);
  Won(1, 30, 3);  // six stars: chapter B's price in stars, chapter A still unfinished
  LevelSet* set = OpenMap();
  EXPECT_FALSE(set->chapters[1]->locked);
  EXPECT_EQ(Prefs::GetInt(set->chapters[1]->LockedKey(), 1), 0);
  EXPECT_EQ(set->selectedChapterIndex, 0) << "the focus level 2 is in chapter A";
  EXPECT_EQ(MarkedStone(set), 2);

  set->NextChapter();
  ASSERT_EQ(set->selectedChapterIndex, 1);
  EXPECT_TRUE(set->levelStones[0]->available());
  EXPECT_FALSE(set->levelStones[1]->available());
  EXPECT_EQ(set->levelStones[0]->index(), 4);
  EXPECT_EQ(MarkedStone(set), 0) << "the next level is elsewhere: the last playable stone";
  EXPECT_FALSE(set->chapters[0]->LevelsContainer()->ActiveSelf());

  set->NextChapter();
  EXPECT_EQ(set->selectedChapterIndex, 1) << "chapter C is locked: its unlock dialog opens instead";
  EXPECT_TRUE(Named("UnlockChapterDialog"));

  // Back on chapter A, its next level still shows as the one to play.
  set->PrevChapter();
  ASSERT_EQ(set->selectedChapterIndex, 0);
  EXPECT_EQ(ImageOf(set->levelStones[2].Get()), "stone-next");
  EXPECT_EQ(ImageOf(set->levelStones[1].Get()), "stone-open");
  EXPECT_EQ(ImageOf(set->levelStones[3].Get()), "stone-locked");
}

TEST_F(MapTest, WithEveryChapterOpenTheMapOpensOnTheOneThatHoldsTheLevelToPlay) {
  struct Case {
    int won;  // levels 0 to won - 1
    int chapter, marked;
  } cases[] = {
      {9, 2, 1},   // inside the last chapter
      {8, 2, 0},   // on its first stone
      {11, 2, 2},  // every level won: the last chapter, on its last stone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.won);
    // Each case from a profile and a store of its own.
    App::InitForTests(DataDir());
    std::filesystem::remove(SavePath());
    std::filesystem::remove(Prefs::FilePath());
    Boot();
    for (int i = 0; i < c.won; ++i) Won(i, 10, 3);
    LevelSet* set = OpenMap();
    for (auto& ch : set->chapters) EXPECT_FALSE(ch->locked);
    EXPECT_EQ(set->selectedChapterIndex, c.chapter);
    EXPECT_EQ(MarkedStone(set), c.marked);
  }
}

struct KeepScreen {
  int w = Screen::width, h = Screen::height;
  ~KeepScreen() {
    Screen::width = w;
    Screen::height = h;
  }
};

// A stone label's line on screen, in pixels.
float LinePixels(LevelStone* stone, const char* label) {
  Transform* t = stone->transform().Find(label);
  if (!t) return -1;
  const TextLabel* text = t->gameObject()->GetComponent<TextLabel>();
  const Vec3 p = t->Position();
  Camera* cam = Camera::Main();
  return cam->WorldToScreenPoint(p + Vec3{0, text->characterSize, 0}).y - cam->WorldToScreenPoint(p).y;
}

// The band between the top bar and the chapter row, in screen pixels (y up).
std::pair<float, float> Band() {
  const Rect top = GameObject::Find("TopBarGroup")->GetComponent<UIRect>()->ScreenRect();
  const Rect bottom = GameObject::Find("ChapterBar")->GetComponent<UIRect>()->ScreenRect();
  return {bottom.y + bottom.height, top.y};
}

// The stone's title and coins both on screen between the bars, inside the map's view.
::testing::AssertionResult Readable(LevelStone* st) {
  Camera* cam = Camera::Main();
  const Vec3 title = cam->WorldToScreenPoint(st->transform().Find("Title")->Position());
  const Vec3 coins = cam->WorldToScreenPoint(st->transform().Find("Coins")->Position());
  const auto [low, high] = Band();
  const Rect view = cam->Clips() ? cam->clipRect : Rect{0, low, static_cast<float>(Screen::width), high - low};
  if (title.y + 5 < std::min(high, view.y + view.height) && coins.y - 5 > std::max(low, view.y) && title.x > view.x &&
      title.x < view.x + view.width)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "stone " << st->index() << ": title at (" << title.x << ", " << title.y << "), coins at "
                                       << coins.y << ", band " << low << ".." << high;
}

// A stone's box on screen against the map's view: whole inside it, wholly outside, or cut.
enum class InView { Whole, Hidden, Cut };
InView Shown(const LevelSet* set, const LevelStone* st) {
  Camera* cam = Camera::Main();
  const Vec3 at = st->transform().Position();
  const Rect b = set->stoneBox;
  const Vec3 lo = cam->WorldToScreenPoint(at + Vec3{b.x, b.y, 0});
  const Vec3 hi = cam->WorldToScreenPoint(at + Vec3{b.x + b.width, b.y + b.height, 0});
  const Rect v = set->View();
  if (lo.x >= v.x - 1 && lo.y >= v.y - 1 && hi.x <= v.x + v.width + 1 && hi.y <= v.y + v.height + 1) return InView::Whole;
  if (hi.x <= v.x + 1 || lo.x >= v.x + v.width - 1 || hi.y <= v.y + 1 || lo.y >= v.y + v.height - 1) return InView::Hidden;
  return InView::Cut;
}

// At rest a scrolling map shows whole stones only: none is cut at the view's edge.
::testing::AssertionResult AtRest(const LevelSet* set) {
  for (const auto& st : set->levelStones)
    if (Shown(set, st.Get()) == InView::Cut) return ::testing::AssertionFailure() << "stone " << st->index() << " cut at the view's edge";
  return ::testing::AssertionSuccess();
}

// A first chapter as long as the game's own, the test chapters after it; small windows open it
// with a profile that won its first levels.
class LongMap : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    LevelHandOff::Chapter& c = chapters[0];
    c.levels.clear();
    for (int i = 0; i < 28; ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "Levels/Level%02d", i);
      c.levels.push_back(buf);
    }
    chapters[1].startIndex = 28;
    chapters[2].startIndex = 32;
  }
  LevelSet* OpenSmall(int won) {
    Screen::width = 480;
    Screen::height = 320;
    Boot();
    for (int i = 0; i < won; ++i) Won(i, 100, 1);
    return OpenMap();
  }
  KeepScreen keep;
};

// Every stone's number, name and best coins stand tall enough to read at every window size;
// where the whole chapter would draw them smaller, the map is drawn closer and scrolls.
TEST_F(LongMap, StoneLabelsReadAtEveryWindowSizeAndSmallWindowsScrollTheMapInstead) {
  Boot();
  Won(0, 1234, 2);
  LevelSet* set = OpenMap();
  ASSERT_TRUE(set && set->levelStones.size() == 28);
  struct Size {
    int w, h;
    bool scrolls;
  } sizes[] = {{480, 320, true}, {640, 360, true}, {1200, 400, true}, {560, 760, true}, {1280, 720, false}, {1920, 1080, false}};
  for (const Size& z : sizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    Screen::width = z.w;
    Screen::height = z.h;
    Step(2);
    EXPECT_EQ(set->Scrolls(), z.scrolls);
    for (auto& stone : set->levelStones)
      for (const char* label : {"Number", "Title", "Coins"})
        // A line of 14 px is a text of 12 px, as large as the map's smallest overlay text.
        EXPECT_GE(LinePixels(stone.Get(), label), 14 - 0.01f) << "stone " << stone->index() << " " << label;
    if (!z.scrolls) {
      for (auto& stone : set->levelStones) EXPECT_TRUE(Readable(stone.Get()));
    }
  }
  EXPECT_EQ(set->levelStones[0]->transform().Find("Coins")->gameObject()->GetComponent<TextLabel>()->text, "1,234")
      << "in English's number form";
}

// A small window opens the map on the stone to play next and draws it inside a view between
// the bars; the wheel and a drag move it no further than the map's edges and it comes to rest
// on whole stones; a drag that starts on a stone does not choose it, nor does a click on a
// stone outside the view.
TEST_F(LongMap, ASmallMapOpensOnTheMarkedStoneAndScrollsNoFurtherThanItsEdges) {
  LevelSet* set = OpenSmall(17);
  ASSERT_TRUE(set && set->Scrolls());
  ASSERT_EQ(MarkedStone(set), 17);
  EXPECT_EQ(Shown(set, set->levelStones[17].Get()), InView::Whole) << "opens where the player's next level is";
  EXPECT_EQ(Shown(set, set->levelStones[0].Get()), InView::Hidden) << "the chapter does not fit at this size";
  EXPECT_TRUE(AtRest(set));
  Camera* cam = Camera::Main();
  const auto [low, high] = Band();
  const Rect view = set->View();
  EXPECT_GE(view.y, low - 1) << "nothing of the map under the chapter row";
  EXPECT_LE(view.y + view.height, high + 1) << "nor under the top bar";
  const float perUnit = 320 / (2 * cam->orthographicSize);
  EXPECT_GE(view.height, (set->stonePitch.y + set->stoneBox.height) * perUnit - 1) << "two whole rows at 480 x 320";

  auto edge = [&](int stone, float bx, float by) {
    const Vec3 at = set->levelStones[static_cast<size_t>(stone)]->transform().Position();
    return cam->WorldToScreenPoint(at + Vec3{set->stoneBox.x + bx * set->stoneBox.width, set->stoneBox.y + by * set->stoneBox.height, 0});
  };
  const Vec2 middle{240, (low + high) * 0.5f};
  Input::InjectScroll(middle, 40);
  Step(30);
  EXPECT_NEAR(edge(0, 0, 1).y, view.y + view.height, 1) << "the wheel stops with the first row whole at the view's top";
  EXPECT_TRUE(AtRest(set));
  Input::InjectScroll(middle, -80);
  Step(30);
  EXPECT_NEAR(edge(21, 0, 0).y, view.y, 1) << "and with the last row whole at its bottom";
  EXPECT_TRUE(AtRest(set));

  // Drag from stone 17 far to the right: the map follows to its left edge, no further.
  Input::InjectScroll(middle, 1);
  Step(30);
  const Vec3 s17 = cam->WorldToScreenPoint(set->levelStones[17]->transform().Position());
  Input::InjectPointerDown({s17.x, s17.y});
  Step();
  for (int i = 1; i <= 20; ++i) {
    Input::InjectPointerMove({s17.x + 60.0f * static_cast<float>(i), s17.y});
    Step();
  }
  Input::InjectPointerUp({s17.x + 1200, s17.y});
  Step(30);
  EXPECT_NEAR(edge(14, 0, 0).x, view.x, 1) << "a drag stops with the first column whole at the view's left";
  EXPECT_EQ(set->selectedLevelIndex, -1) << "a drag is no click";
  EXPECT_FALSE(set->powerupDialog->ActiveSelf());

  // A drag of most of a column, let go between stones, glides on to the next whole column.
  const float column = set->stonePitch.x * perUnit;
  const float before = edge(14, 0, 0).x;
  Input::InjectPointerDown({middle.x, middle.y});
  Step();
  for (int i = 1; i <= 10; ++i) {
    Input::InjectPointerMove({middle.x - column * 0.07f * static_cast<float>(i), middle.y});
    Step();
  }
  Input::InjectPointerUp({middle.x - column * 0.7f, middle.y});
  Step();
  EXPECT_FALSE(AtRest(set)) << "let go between stones";
  Step(30);
  EXPECT_TRUE(AtRest(set));
  EXPECT_NEAR(edge(14, 0, 0).x, before - column, 1);

  // The stone just past the view's right edge reaches into the window there, but is not shown:
  // a click on it is a click on nothing.
  LevelStone* past = nullptr;
  for (auto& st : set->levelStones) {
    const Vec3 mid = edge(st->index(), 0.5f, 0.5f), left = edge(st->index(), 0, 0);
    if (mid.y > view.y && mid.y < view.y + view.height && left.x >= view.x + view.width - 1 &&
        (!past || left.x < edge(past->index(), 0, 0).x))
      past = st.Get();
  }
  ASSERT_NE(past, nullptr);
  const Vec3 part = cam->WorldToScreenPoint(past->transform().Position() - Vec3{0.8f, 0, 0});
  ASSERT_GT(part.x, view.x + view.width);
  ASSERT_LT(part.x, 480);
  Input::InjectPointerDown({part.x, part.y});
  Step();
  Input::InjectPointerUp({part.x, part.y});
  Step(3);
  EXPECT_EQ(set->selectedLevelIndex, -1) << "what the view does not show cannot be chosen";

  // A short press and release on a stone still chooses it.
  set->Reveal(set->levelStones[17].Get());
  EXPECT_TRUE(Readable(set->levelStones[17].Get()));
  EXPECT_TRUE(AtRest(set));
  ClickStone(set->levelStones[17].Get());
  EXPECT_EQ(set->selectedLevelIndex, 17);
}

// The stones count on across the chapters, as the dialogs do, and the road's dots pass beside
// every stone's number, name and coins, also where it turns into the next row.
TEST_F(LongMap, StonesAreNumberedAcrossTheChaptersAndTheRoadPassesBesideTheirLabels) {
  Boot();
  LevelSet* set = OpenMap();
  ASSERT_TRUE(set && set->levelStones.size() == 28);
  auto number = [](LevelStone* st) { return st->transform().Find("Number")->gameObject()->GetComponent<TextLabel>()->text; };
  EXPECT_EQ(number(set->levelStones[0].Get()), "1");
  EXPECT_EQ(number(set->levelStones[27].Get()), "28");

  RenderSystem rs(1920, 1080);
  Step(2);
  rs.DrawFrame();
  Camera* cam = Camera::Main();
  std::vector<std::pair<std::string, Rect>> labels;
  for (auto& st : set->levelStones)
    for (TextLabel* l : st->gameObject()->GetComponentsInChildren<TextLabel>())
      labels.emplace_back(l->text, l->drawnRect());
  int dots = 0;
  for (SpriteRenderer* sr : set->levelStones[0]->transform().Parent()->gameObject()->GetComponentsInChildren<SpriteRenderer>()) {
    if (sr->gameObject()->name != "Road") continue;
    ++dots;
    const Vec3 p = sr->transform().Position();
    const Vec3 lo = cam->WorldToScreenPoint(p - Vec3{sr->size.x * 0.5f, sr->size.y * 0.5f, 0});
    const Vec3 hi = cam->WorldToScreenPoint(p + Vec3{sr->size.x * 0.5f, sr->size.y * 0.5f, 0});
    const Rect dot{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    for (const auto& [text, at] : labels) {
      const Rect both = dot.Intersection(at);
      EXPECT_FALSE(both.width > 1 && both.height > 1) << "a dot at (" << p.x << ", " << p.y << ") runs through \"" << text << "\"";
    }
  }
  EXPECT_EQ(dots, 27 * 4);

  set->ChapterSelected(set->chapters[1].Get());
  ASSERT_FALSE(set->levelStones.empty());
  EXPECT_EQ(number(set->levelStones[0].Get()), "29") << "the second chapter goes on from the first";
}

// A window taller than wide lays the chapter out four stones a row and scrolls it up and
// down, so the map fills the window instead of a strip across its middle; a wide one keeps
// seven a row. Each shows every stone it shows whole and readable.
TEST_F(LongMap, ATallWindowLaysTheMapOutFourARowAndShowsMoreOfIt) {
  struct Case {
    int w, h, perRow, atLeast;
  } cases[] = {{560, 760, 4, 20}, {720, 1280, 4, 28}, {1280, 720, 7, 28}, {480, 320, 7, 6}};
  Boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen::width = c.w;
    Screen::height = c.h;
    LevelSet* set = OpenMap();
    ASSERT_TRUE(set && set->levelStones.size() == 28);
    int perRow = 1;
    while (perRow < 28 && std::abs(set->levelStones[static_cast<size_t>(perRow)]->transform().Position().y -
                                   set->levelStones[0]->transform().Position().y) < 0.01f)
      ++perRow;
    EXPECT_EQ(perRow, c.perRow);
    int whole = 0;
    for (auto& s : set->levelStones)
      if (Shown(set, s.Get()) == InView::Whole) {
        ++whole;
        EXPECT_TRUE(Readable(s.Get()));
      }
    EXPECT_GE(whole, c.atLeast);
  }
}

// A window resized while the map is up (or from one size to the next) keeps the stone to play
// next whole in view, and the map at rest on whole stones.
TEST_F(LongMap, AResizedWindowKeepsTheStoneToPlayNextWholeInView) {
  Boot();
  for (int i = 0; i < 17; ++i) Won(i, 100, 1);
  LevelSet* set = OpenMap();
  ASSERT_TRUE(set);
  ASSERT_EQ(MarkedStone(set), 17);
  struct Size {
    int w, h;
  } sizes[] = {{1700, 500}, {480, 320}, {1200, 400}, {560, 760}, {1920, 1080}, {640, 360}, {1700, 500}};
  for (const Size& z : sizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    Screen::width = z.w;
    Screen::height = z.h;
    Step(3);
    EXPECT_EQ(Shown(set, set->levelStones[17].Get()), InView::Whole);
    EXPECT_TRUE(Readable(set->levelStones[17].Get()));
    EXPECT_TRUE(AtRest(set));
  }
}

// Without a mouse: the first arrow shows the frame on the stone to play next, the arrows and
// the gamepad's D-pad step to the neighbouring stone along the road's rows and columns, a
// small window keeps the framed stone in view, and Enter or A chooses it; Tab reaches the
// bar's controls and the arrows are theirs then.
TEST_F(LongMap, TheKeyboardAndGamepadStepFromStoneToStoneWhichStaysInViewAndChooseOne) {
  LevelSet* set = OpenSmall(10);
  auto* cursor = GameObject::FindObjectOfType<StoneCursor>();
  ASSERT_TRUE(set && cursor && set->levelStones.size() == 28);
  auto key = [](Key k) {
    Input::InjectKeyDown(k);
    Step();
    Input::InjectKeyUp(k);
    Step();
  };
  auto pad = [](GamepadButton b) {
    Input::InjectGamepadButton(b, true);
    Step();
    Input::InjectGamepadButton(b, false);
    Step();
  };
  key(Key::Right);
  ASSERT_TRUE(cursor->shown());
  ASSERT_EQ(cursor->stone(), set->levelStones[10].Get()) << "the first key shows the frame on the marked stone";
  EXPECT_TRUE(Readable(cursor->stone()));
  {
    // The frame goes round the stone's name and coins, never across them: their plates (a
    // little taller than the line) lie inside the frame's line, its outer twentieth.
    ASSERT_TRUE(cursor->frame);
    const Vec3 f = cursor->frame->transform().Position();
    const Vec2 half = cursor->frame->size * 0.5f * 0.95f;
    for (const char* label : {"Title", "Coins"}) {
      SCOPED_TRACE(label);
      Transform* t = cursor->stone()->transform().Find(label);
      ASSERT_NE(t, nullptr);
      const TextLabel* l = t->gameObject()->GetComponent<TextLabel>();
      const Vec3 p = t->Position();
      EXPECT_LT(p.y + l->characterSize * 0.6f, f.y + half.y);
      EXPECT_GT(p.y - l->characterSize * 0.6f, f.y - half.y);
      if (l->maxWidth > 0) {
        EXPECT_LE(l->maxWidth * 0.5f, half.x);
      }
    }
  }
  // Rows run left to right and back: stone 10 is the fourth from the right of the second row.
  struct Move {
    std::function<void()> press;
    int stone;
  } moves[] = {
      {[&] { key(Key::Up); }, 3},     {[&] { key(Key::Down); }, 10},  {[&] { key(Key::Down); }, 17},
      {[&] { pad(GamepadButton::DpadDown); }, 24}, {[&] { key(Key::Left); }, 25}, {[&] { key(Key::Left); }, 26},
      {[&] { pad(GamepadButton::DpadRight); }, 25}, {[&] { key(Key::Up); }, 16}, {[&] { key(Key::Up); }, 11},
      {[&] { key(Key::Up); }, 2},     {[&] { key(Key::Up); }, 2},     {[&] { key(Key::Left); }, 1},
  };
  for (const Move& m : moves) {
    m.press();
    ASSERT_NE(cursor->stone(), nullptr);
    EXPECT_EQ(cursor->stone()->index(), m.stone);
    EXPECT_TRUE(Readable(cursor->stone())) << "the framed stone is scrolled into view";
    EXPECT_TRUE(AtRest(set));
  }
  // Tab hands the keys to the bar's controls; the frame stays where it was.
  key(Key::Tab);
  ASSERT_NE(UI::focusedControl(), nullptr);
  key(Key::Down);
  EXPECT_EQ(cursor->stone()->index(), 1);

  // Tab past the bar's last control gives the keys back to the stones; A chooses the framed one.
  for (int i = 0; i < 20 && UI::focusedControl(); ++i) key(Key::Tab);
  ASSERT_EQ(UI::focusedControl(), nullptr);
  key(Key::Right);
  EXPECT_EQ(cursor->stone()->index(), 2);
  pad(GamepadButton::A);
  EXPECT_EQ(set->selectedLevelIndex, 2);
  EXPECT_TRUE(set->powerupDialog->ActiveSelf());
}

// An arrow with no chapter beyond it would do nothing when pressed: it is not shown.
TEST_F(MapTest, TheChapterArrowsShowOnlyWhileThereIsAChapterThatWay) {
  Boot();
  for (int i = 0; i < 7; ++i) Won(i, 10, 2);  // the middle chapter to play, the last one open
  LevelSet* set = OpenMap();
  ASSERT_EQ(set->selectedChapterIndex, 1);
  GameObject* prev = Named("PrevChapter");
  GameObject* next = Named("NextChapter");
  ASSERT_TRUE(prev && next);
  EXPECT_TRUE(prev->ActiveSelf());
  EXPECT_TRUE(next->ActiveSelf());
  ClickControl(next);
  ASSERT_EQ(set->selectedChapterIndex, 2);
  EXPECT_FALSE(next->ActiveSelf()) << "the last chapter";
  EXPECT_TRUE(prev->ActiveSelf());
  ClickControl(prev);
  ClickControl(prev);
  ASSERT_EQ(set->selectedChapterIndex, 0);
  EXPECT_FALSE(prev->ActiveSelf()) << "the first chapter";
  EXPECT_TRUE(next->ActiveSelf());
}

TEST_F(MapTest, ChapterLocksSettleFromStarsTheFirstLevelAndTheStoredUnlock) {
  struct Case {
    const char* what;
    int stars;
    int lockedStored;  // -1: nothing stored
    bool firstLevelWon;
    bool open;
  } cases[] = {
      {"49 of 50 stars", 49, -1, false, false},
      {"50 of 50 stars", 50, -1, false, true},
      {"unlocked before", 0, 0, false, true},
      {"first level already won", 0, -1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chapters[1].starsRequired = 50;
    Boot();
    Prefs::DeleteKey("Chapter4-locked");
    if (c.lockedStored >= 0) Prefs::SetInt("Chapter4-locked", c.lockedStored);
    // Stars from chapter A's levels only, so chapter B's first level stays untouched.
    profile->LevelDataFor(3)->stars = c.stars;
    if (c.firstLevelWon) Won(4, 5, 1);
    LevelSet* set = OpenMap();
    Chapter* b = set->chapters[1].Get();
    EXPECT_EQ(b->locked, !c.open);
    EXPECT_EQ(LockShown(b), !c.open);
    EXPECT_EQ(Prefs::GetInt("Chapter4-locked", 1), c.open ? 0 : 1);
    if (!c.open) {
      b->Click();
      auto* u = Named("UnlockChapterDialog")->GetComponent<UnlockChapter>();
      EXPECT_EQ(u->starsText->text, std::to_string(50 - c.stars) + " more needed");
      EXPECT_EQ(u->diamondCost(), 20);
    }
    World::Get().Reset();
    App::InitForTests(DataDir());
    Prefs::DeleteAll();
  }
}

TEST_F(MapTest, BuyingAChapterWithDiamondsOpensThatChapterAndNoOther) {
  Boot();
  profile->SetDiamonds(25);
  LevelSet* set = OpenMap();
  set->chapters[1]->Click();
  GameObject* dialog = Named("UnlockChapterDialog");
  ASSERT_NE(dialog, nullptr);
  Step(30);
  PowerupBuyable* row = dialog->GetComponent<UnlockChapter>()->buyPowerup.Get();
  EXPECT_EQ(row->powerup->prefsKey, "Chapter4-buy");
  EXPECT_EQ(row->powerup->price, 20);
  ASSERT_TRUE(row->BuyEnabled());
  ClickControl(row->buyButton.Get());
  Step(30);
  GameObject* ask = Named("PurchaseAskDialog");
  ASSERT_NE(ask, nullptr) << "diamonds are spent only after a yes";
  EXPECT_EQ(profile->diamonds(), 25);
  ClickControl(ask->transform().Find("Panel/Answer")->gameObject());
  EXPECT_EQ(profile->diamonds(), 5);
  EXPECT_FALSE(set->chapters[1]->locked);
  EXPECT_FALSE(LockShown(set->chapters[1].Get()));
  EXPECT_TRUE(set->chapters[2]->locked) << "chapter C's own key was not bought";
  EXPECT_EQ(Prefs::GetInt("Chapter8-locked", 1), 1);
}

TEST_F(MapTest, TheUnlockDialogSaysHowManyDiamondsAreMissingWhenItCannotSell) {
  struct Case {
    int diamonds;
    bool canBuy;
    std::string offer;
  } cases[] = {
      {5, false, "Or open it for 20 diamonds: you have 5"},
      {20, true, "Win more stars, or open it now:"},
  };
  for (const Case& c : cases) {
    Boot();
    profile->SetDiamonds(c.diamonds);
    LevelSet* set = OpenMap();
    set->chapters[1]->Click();
    GameObject* dialog = Named("UnlockChapterDialog");
    ASSERT_NE(dialog, nullptr);
    Step(30);
    auto* u = dialog->GetComponent<UnlockChapter>();
    EXPECT_EQ(u->buyPowerup->BuyEnabled(), c.canBuy) << c.diamonds;
    EXPECT_EQ(u->offerText->text, c.offer);
    World::Get().Reset();
    App::InitForTests(DataDir());
    Prefs::DeleteAll();
  }
}

TEST_F(MapTest, AStoneClickSoonAfterADialogStartsClosingIsIgnoredAndALaterOneTaken) {
  Boot();
  LevelSet* set = OpenMap();
  ASSERT_TRUE(StepUntil([&] { return set->canSelect; }));
  ClickStone(set->levelStones[2].Get());  // locked: the not-available notice
  GameObject* notice = Named("NotAvailableDialog");
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(StepUntil([&] { return !set->canSelect; }));
  LogCapture log;
  notice->GetComponentInChildren<DialogZoom>()->Close();
  StepSeconds(0.1);
  // The shrinking dialog still covers the stones, so the stone's own event stands in for a click.
  set->levelStones[0]->Selected.Raise(0);
  EXPECT_TRUE(log.Contains("Can't select levels, returning"));
  EXPECT_FALSE(Named("PowerupDialog"));
  StepSeconds(0.3);
  ClickStone(set->levelStones[0].Get());
  EXPECT_TRUE(Named("PowerupDialog")) << "accepted once the lock has lifted";
  EXPECT_EQ(Prefs::GetInt("currentlevelindex", -1), 0);
}

TEST_F(MapTest, LivesDecideBetweenThePowerupAndTheNoLifeDialog) {
  for (int lives : {-1, 2, 0}) {
    SCOPED_TRACE(lives);
    Boot();
    profile->data.lifes = lives;
    LevelSet* set = OpenMap();
    ASSERT_TRUE(StepUntil([&] { return set->canSelect; }));
    LogCapture log;
    ClickStone(set->levelStones[0].Get());
    EXPECT_EQ(static_cast<bool>(Named("PowerupDialog")), lives != 0);
    EXPECT_EQ(static_cast<bool>(Named("NoLifeDialog")), lives == 0);
    EXPECT_EQ(log.ContainsPrefix("NO LIFES! Next life in: "), lives == 0);
    EXPECT_EQ(Prefs::HasKey("currentlevelindex"), lives != 0) << "nothing is stored without lives";
    World::Get().Reset();
    App::InitForTests(DataDir());
    Prefs::DeleteAll();
  }
}

// Out of lives: the advertisement is offered only once one has loaded, its life arrives when
// it was watched to the end, and the map takes clicks again afterwards.
TEST_F(MapTest, TheNoLifeDialogOffersALifeForAnAdOnceOneIsLoaded) {
  struct Case {
    const char* platform;
    bool adLoads;
  } cases[] = {{"off", false}, {"local", true}};
  struct KeepLoadTime {
    float seconds = ads::LocalAdPlatform::loadSeconds;
    ~KeepLoadTime() { ads::LocalAdPlatform::loadSeconds = seconds; }
  } keep;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    World::Get().Reset();
    App::InitForTests(DataDir());
    Prefs::DeleteAll();
    BuildSettings::Set("ad_platform", c.platform);
    // Slow enough that the dialog opens before the advertisement is there.
    ads::LocalAdPlatform::loadSeconds = 4;
    Boot(true);
    profile->data.lifes = 0;
    LevelSet* set = OpenMap();
    ASSERT_TRUE(StepUntil([&] { return set->canSelect; }));
    ASSERT_FALSE(AdManager::Instance()->CanShowRewarded());
    ClickStone(set->levelStones[0].Get());
    GameObject* dialog = Named("NoLifeDialog");
    ASSERT_NE(dialog, nullptr);
    NoLifeDialog* d = dialog->GetComponent<NoLifeDialog>();
    GameObject* watch = dialog->transform().Find("Panel/WatchAd")->gameObject();
    Step();
    EXPECT_FALSE(d->adButton->IsInteractable());
    EXPECT_EQ(d->adNote->text, NoLifeDialog::noAdReason);

    StepSeconds(5);
    ASSERT_EQ(AdManager::Instance()->CanShowRewarded(), c.adLoads);
    EXPECT_EQ(d->adButton->IsInteractable(), c.adLoads) << "follows the advertisement while open";
    EXPECT_EQ(d->adNote->text, c.adLoads ? "" : NoLifeDialog::noAdReason);
    ClickControl(watch);
    if (!c.adLoads) {
      EXPECT_TRUE(dialog->ActiveSelf()) << "a greyed control does nothing";
      EXPECT_FALSE(ads::Local()->Card());
      continue;
    }
    EXPECT_FALSE(dialog->ActiveSelf());
    ASSERT_TRUE(StepUntil([] { return ads::Local()->Card() != nullptr; }));
    EXPECT_EQ(profile->lifes(), 0) << "no life before the advertisement was watched";
    ASSERT_TRUE(StepUntil([&] { return profile->lifes() == 1; }, 20));
    EXPECT_EQ(Prefs::GetString("reward_requested"), "");
    ASSERT_TRUE(StepUntil([&] { return set->canSelect && !ads::Local()->Card(); }));
    ClickStone(set->levelStones[0].Get());
    EXPECT_TRUE(Named("PowerupDialog")) << "with the new life the level can be chosen";
  }
}

TEST_F(MapTest, AStoneLeadsThroughThePowerupDialogIntoItsLevelAndBackWithTheMarkerMovedOn) {
  Boot();
  LevelSet* set = OpenMap();
  ASSERT_TRUE(StepUntil([&] { return set->canSelect; }));
  ClickStone(set->levelStones[0].Get());
  GameObject* powerups = Named("PowerupDialog");
  ASSERT_NE(powerups, nullptr);
  Step(30);
  ClickControl(powerups->transform().Find("Panel/Play")->gameObject());
  ASSERT_TRUE(StepUntil([] { return GameManager::Instance() != nullptr; }));
  EXPECT_EQ(SceneManager::ActiveScene(), "GamePlay");
  GameManager* gm = GameManager::Instance();
  // Any start pages are passed with their own control.
  ASSERT_TRUE(StepUntil([&] {
    if (GameObject* next = Named("Next"))
      if (Button* b = next->GetComponent<Button>(); b && b->IsInteractable()) b->Press();
    return gm->GameState() == GameManager::State::Playing;
  }));
  EXPECT_EQ(gm->currentLevelIndex, 0);

  // Win it: coins earned, every requirement collected, then the finish dialogs answered with
  // their controls.
  for (int i = 0; i < 12; ++i) gm->CoinReachedTarget();
  for (auto& c : gm->requirementCounters) EventDispatcher::EmitTilesCollected(c->GetSprite()->name, c->remaining());
  for (int guard = 0; guard < 600 && SceneManager::ActiveScene() != "LevelSelect"; ++guard) {
    for (const char* name : {"Continue", "NoThanks"})
      if (GameObject* g = Named(name))
        if (Button* b = g->GetComponent<Button>(); b && b->IsInteractable()) ClickControl(g);
    Step();
  }
  ASSERT_EQ(SceneManager::ActiveScene(), "LevelSelect");
  ASSERT_TRUE(StepUntil([] { return LoadingScreen::Instance() && !LoadingScreen::Instance()->Loading(); }));
  set = GameObject::FindObjectOfType<LevelSet>();
  ASSERT_NE(set, nullptr);
  EXPECT_GT(profile->LevelDataFor(0)->bestCoins, 0);
  EXPECT_EQ(MarkedStone(set), 1);
  EXPECT_TRUE(set->levelStones[1]->available());
  EXPECT_FALSE(Named("MainMenuLayer")) << "no title layer on a return from a level";
  EXPECT_TRUE(StepUntil([&] { return set->canSelect; })) << "the map takes clicks again";
}

// Puts the window size back when a test that changes it ends.
// The title layer's panorama fills the window at every shape, all the way along its drift
// and back: no bars above, below or at the sides.
TEST_F(MapTest, TheTitlePanoramaFillsWideTallAndSmallWindowsWhileItDrifts) {
  KeepScreen keep;
  Boot();
  Prefs::SetInt(MainMenuLayer::prefs, 1);
  OpenMap();
  ASSERT_TRUE(Named("MainMenuLayer"));
  Transform* t = Named("MainMenuLayer")->transform().Find("Background");
  ASSERT_NE(t, nullptr);
  UIRect* back = t->gameObject()->GetComponent<UIRect>();
  struct Size {
    int w, h;
  } sizes[] = {{480, 320}, {640, 360}, {560, 760}, {1280, 720}, {1200, 400}, {1920, 1080}, {720, 1280}};
  for (const Size& z : sizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    Screen::width = z.w;
    Screen::height = z.h;
    Step();
    // Long enough to reach both ends of the drift at 30 units a second.
    int turns = 0;
    float last = back->anchoredPosition.x, way = 0;
    for (int frame = 0; frame < 1500; ++frame) {
      Step(1, 0.25f);
      const Rect r = back->ScreenRect();
      ASSERT_LE(r.x, 0.5f) << "a bar on the left at frame " << frame;
      ASSERT_LE(r.y, 0.5f) << "a bar at the bottom at frame " << frame;
      ASSERT_GE(r.x + r.width, static_cast<float>(z.w) - 0.5f) << "a bar on the right at frame " << frame;
      ASSERT_GE(r.y + r.height, static_cast<float>(z.h) - 0.5f) << "a bar at the top at frame " << frame;
      const float x = back->anchoredPosition.x, d = x - last;
      if (d != 0 && way != 0 && (d > 0) != (way > 0)) ++turns;
      if (d != 0) way = d;
      last = x;
    }
    EXPECT_GE(turns, 2) << "the panorama did not drift back and forth";
  }
}

// Whatever the window's shape, every stone with its title, stars and coins stands on screen
// between the top bar and the chapter row, and both bars stay whole.
TEST_F(MapTest, StonesStayClearOfTheBarsInWideTallAndSmallWindows) {
  KeepScreen keep;
  Boot();
  LevelSet* set = OpenMap();
  // Bottom left and top right corners of the part of a stone a player reads.
  auto extent = [](LevelStone* st, const char* part) {
    return Camera::Main()->WorldToScreenPoint(st->transform().Find(part)->Position());
  };
  struct Size {
    int w, h;
  } sizes[] = {{1280, 720}, {720, 1280}, {1920, 1080}, {800, 600}, {2560, 1080}};
  for (const Size& z : sizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    Screen::width = z.w;
    Screen::height = z.h;
    Step(2);
    const Rect top = Named("TopBarGroup")->GetComponent<UIRect>()->ScreenRect();
    const Rect bottom = Named("ChapterBar")->GetComponent<UIRect>()->ScreenRect();
    for (const Rect& bar : {top, bottom}) {
      EXPECT_GE(bar.x, 0);
      EXPECT_LE(bar.x + bar.width, static_cast<float>(z.w));
    }
    for (auto& st : set->levelStones) {
      // Where the map scrolls, each stone in its turn, as the player scrolls to it.
      set->Reveal(st.Get());
      const Vec3 title = extent(st.Get(), "Title"), coins = extent(st.Get(), "Coins");
      EXPECT_LT(title.y + 10, top.y) << "stone " << st->index() << " under the top bar";
      EXPECT_GT(coins.y - 10, bottom.y + bottom.height) << "stone " << st->index() << " under the chapter row";
      EXPECT_GT(title.x, 0);
      EXPECT_LT(title.x, static_cast<float>(z.w));
    }
  }
}

// The map's own way to the volumes: its settings control opens the dialog over a locked map,
// and closing it gives the stones back.
TEST_F(MapTest, TheSettingsControlOpensTheSettingsOverTheMap) {
  Boot();
  LevelSet* set = OpenMap();
  ASSERT_TRUE(StepUntil([&] { return set->canSelect; }));
  ClickControl(Named("SettingsButton"));
  GameObject* dialog = Named("SettingsDialog");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(StepUntil([&] { return !set->canSelect; }));
  ClickStone(set->levelStones[0].Get());
  EXPECT_FALSE(Named("PowerupDialog")) << "a stone under the dialog takes no click";
  GameObject* done = dialog->transform().Find("Panel/Done")->gameObject();
  // Pressed once the zoom has brought it under the pointer.
  ASSERT_TRUE(StepUntil([&] {
    const Rect r = done->GetComponent<UIRect>()->ScreenRect();
    Selectable* at = UI::ControlAt({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    return at && at->gameObject() == done;
  }));
  ClickControl(done);
  ASSERT_TRUE(StepUntil([&] { return set->canSelect && !dialog->ActiveSelf(); }));
  ClickStone(set->levelStones[0].Get());
  EXPECT_TRUE(Named("PowerupDialog"));
}

// Esc on the map closes what is open over it, the top dialog first (also those with no back
// control of their own); only with nothing open does it leave the map.
TEST_F(MapTest, EscClosesTheTopDialogFirstAndLeavesTheMapOnlyWhenNoneIsOpen) {
  Boot();
  profile->data.age = 2;  // the age question comes up over the map
  LevelSet* set = OpenMap();
  auto esc = [] {
    Input::InjectKeyDown(Key::Escape);
    Step();
    Input::InjectKeyUp(Key::Escape);
    Step();
  };
  auto closes = [](GameObject* d) { return StepUntil([d] { return !d->ActiveSelf(); }, 2); };
  LogCapture log;

  // The age question over the not-available note: one Esc each, the top one first.
  GameObject* age = set->ageDialog.Get();
  GameObject* note = set->notAvailableDialog.Get();
  ASSERT_TRUE(age && age->ActiveSelf());
  note->SetActive(true);
  Step();
  esc();
  EXPECT_TRUE(closes(age));
  EXPECT_TRUE(note->ActiveSelf());
  esc();
  EXPECT_TRUE(closes(note));
  ASSERT_TRUE(StepUntil([&] { return set->canSelect; }));

  struct Case {
    const char* dialog;
    std::function<void()> open;
  } cases[] = {
      {"PowerupDialog", [&] { ClickStone(set->levelStones[0].Get()); }},
      {"ShopDialog", [] { ClickControl(Named("ShopButton")); }},
      {"SettingsDialog", [] { ClickControl(Named("SettingsButton")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    c.open();
    GameObject* d = Named(c.dialog);
    ASSERT_NE(d, nullptr);
    esc();
    EXPECT_TRUE(closes(d));
    ASSERT_TRUE(StepUntil([&] { return set->canSelect; }));
  }
  EXPECT_FALSE(log.Contains("Moving to the background")) << "a dialog was open each time";
  EXPECT_FALSE(App::QuitRequested());
  esc();
  EXPECT_TRUE(log.Contains("Moving to the background"));
}

TEST_F(MapTest, BackKeysMinimiseFromTheMapAndQuitFromTheTitleLayer) {
  Boot();
  LevelSet* set = OpenMap();
  LogCapture log;
  Input::InjectKeyDown(Key::Escape);
  Step();
  Input::InjectKeyUp(Key::Escape);
  EXPECT_TRUE(log.Contains("Moving to the background"));
  EXPECT_FALSE(App::QuitRequested());

  Prefs::SetInt(MainMenuLayer::prefs, 1);
  set = OpenMap();
  ASSERT_TRUE(Named("MainMenuLayer"));
  EXPECT_EQ(Prefs::GetInt(MainMenuLayer::prefs, -1), 0) << "shown once";
  StepSeconds(0.5);
  LogCapture clicks;
  ClickStone(set->levelStones[0].Get());
  EXPECT_FALSE(clicks.Contains("Selected level 0")) << "the title layer covers the stones";
  EXPECT_FALSE(Named("PowerupDialog"));
  Input::InjectKeyDown(Key::Escape);
  Step();
  EXPECT_TRUE(App::QuitRequested());
}

}  // namespace
}  // namespace velmora::test
