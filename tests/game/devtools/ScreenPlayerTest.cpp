#include <string>
#include <vector>

#include "content/GameOptions.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/DrawnSprites.h"
#include "game/devtools/AutoPlayer.h"
#include "game/devtools/ScreenPlayer.h"
#include "game/goals/RequirementCounter.h"
#include "game/play/EventDispatcher.h"
#include "game/play/LevelSceneFixture.h"

namespace velmora::test {
namespace {

// The real level scene played by the screen player, as --autoplay=screen sets it up.
class ScreenPlay : public LevelSceneTest {
 protected:
  void SetUp() override {
    LevelSceneTest::SetUp();
    EventDispatcher::TilesCollected.Subscribe(this, [this](const std::string&, int n) { collected += n; });
    EventDispatcher::LevelFinished.Subscribe(this, [this](int, int, int s) { stars = s; });
    EventDispatcher::LoseLife.Subscribe(this, [this](int) { ++lost; });
  }
  void TearDown() override {
    GameOptions::autoplay = GameOptions::screenPlay = false;
    Screen::width = 1280;
    Screen::height = 720;
    LevelSceneTest::TearDown();
  }
  // A small level with a start page, a goal of one kind and a clock.
  static Level Small(SelectionModel model, int seconds = 90) {
    Level l = MakeLevel();
    l.fieldSize = {6, 6};
    l.selectionModel = model;
    l.timeSeconds = seconds;
    l.requirementList = {{S("gem-red"), 8}};
    l.dialogs = {Level::Dialog{nullptr, "Slide over the red stones."}};
    return l;
  }
  GameManager* PlayWith(bool screen, const Level& l) {
    GameOptions::autoplay = true;
    GameOptions::screenPlay = screen;
    return Play(l);
  }
  bool Ended() const { return stars > 0 || lost > 0; }
  // Stones of the field drawn inside the window in the last frame.
  static int StonesInView() {
    int n = 0;
    for (const DrawnSprite& d : DrawnSprites::Last()) {
      const float x = d.rect.x + d.rect.width * 0.5f, y = d.rect.y + d.rect.height * 0.5f;
      n += d.name == "Image" && d.owner == "Tile" && x >= 0 && y >= 0 && x < static_cast<float>(Screen::width) &&
           y < static_cast<float>(Screen::height);
    }
    return n;
  }
  int collected = 0, stars = 0, lost = 0;
};

// Through the start page and a whole level to its win, from what is drawn and with the pointer
// alone, in either selection model and at a small and a wide window.
TEST_F(ScreenPlay, WinsALevelFromWhatTheWindowShows) {
  struct Case {
    SelectionModel model;
    int w, h;
  } cases[] = {{SelectionModel::Neighbours, 1280, 720}, {SelectionModel::Neighbours, 480, 320}, {SelectionModel::Any, 1280, 720}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.model)) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    World::Get().Reset();
    App::InitForTests(DataDir());
    Screen::width = c.w;
    Screen::height = c.h;
    collected = stars = lost = 0;
    LogCapture log;
    GameManager* gm = PlayWith(true, Small(c.model));
    ASSERT_NE(gm, nullptr);
    EXPECT_NE(gm->GetComponent<ScreenPlayer>(), nullptr);
    EXPECT_EQ(gm->GetComponent<AutoPlayer>(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return Ended(); }, 200)) << "the level never ended";
    EXPECT_GT(stars, 0) << "lost";
    EXPECT_GE(collected, 8);
    EXPECT_TRUE(log.Contains("Screen player: pressing Next")) << "the start page was turned by a press";
    EXPECT_TRUE(log.ContainsPrefix("Released on tile") || c.model == SelectionModel::Any);
    EXPECT_EQ(log.Contains("Screen player: letting go does not collect here; pressing the last stone again"),
              c.model == SelectionModel::Any);
  }
}

// A level that does not show its goal counters or its stones cannot be played from the
// screen: the screen player collects nothing and the level is lost, where the automatic
// player, which reads the scene, goes on collecting.
TEST_F(ScreenPlay, ALevelThatHidesItsCountersOrStonesIsLost) {
  struct Case {
    const char* name;
    bool screen;
    bool hideStones;  // else the counters
  } cases[] = {
      {"counters above the window, screen player", true, false},
      {"counters above the window, automatic player", false, false},
      {"stones held above the window, screen player", true, true},
      {"stones held above the window, automatic player", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().Reset();
    App::InitForTests(DataDir());
    collected = stars = lost = 0;
    LogCapture log;
    // Without gravity the stones stay where they appear, over the top of the window.
    if (c.hideStones) Physics::SetGravity({0, 0, 0});
    GameManager* gm = PlayWith(c.screen, Small(SelectionModel::Neighbours, 20));
    ASSERT_NE(gm, nullptr);
    Step(2);
    if (!c.hideStones)
      for (auto& counter : gm->requirementCounters)
        counter->transform().SetPosition(counter->transform().Position() + Vec3{0, 40, 0});
    if (c.screen) {
      ASSERT_TRUE(StepUntil([&] { return gm->GameState() == GameManager::State::Playing; }, 10));
      StepSeconds(3);
      if (c.hideStones) {
        EXPECT_EQ(StonesInView(), 0) << "the stones are in view after all";
      }
    }
    ASSERT_TRUE(StepUntil([&] { return Ended() || (!c.screen && collected > 0); }, 200));
    if (c.screen) {
      EXPECT_EQ(collected, 0);
      EXPECT_EQ(lost, 1);
      EXPECT_TRUE(log.Contains(c.hideStones ? "Screen player: no stone in view"
                                            : "Screen player: no goal counter in view, nothing to play for"));
    } else {
      EXPECT_GT(collected, 0);
    }
  }
}

// What counts as one group to slide over, on a grid as the field draws it: stones 1.05 apart
// along a row and 1.0 up a column, pictures 0.9 wide, 100 pixels to a unit.
TEST_F(ScreenPlay, ChoosesTheGroupTheCountersWantAndTheFrostItThaws) {
  const Sprite *red = S("gem-red"), *blue = S("gem-blue");
  auto stone = [](std::uint64_t id, const Sprite* kind, float col, float row) {
    return ScreenPlayer::Stone{id, kind, {105 * col, 100 * row}, 90};
  };
  using Stones = std::vector<ScreenPlayer::Stone>;
  struct Case {
    const char* name;
    Stones stones, frozen;
    std::vector<const Sprite*> wanted;
    std::vector<std::uint64_t> chosen;
  } cases[] = {
      {"a wanted pair beats a larger group of another kind",
       {stone(1, red, 0, 0), stone(2, red, 1, 0), stone(3, blue, 0, 2), stone(4, blue, 1, 2), stone(5, blue, 2, 2)},
       {},
       {red},
       {1, 2}},
      {"diagonal neighbours touch, the stone after the next does not",
       {stone(1, red, 0, 0), stone(2, red, 1, 1), stone(3, red, 3, 1)},
       {},
       {red},
       {1, 2}},
      {"nothing wanted and no frost: no choice",
       {stone(1, blue, 0, 0), stone(2, blue, 1, 0)},
       {},
       {red},
       {}},
      {"of two wanted pairs the one beside frost",
       {stone(1, red, 0, 0), stone(2, red, 1, 0), stone(3, red, 4, 0), stone(4, red, 5, 0)},
       {stone(5, blue, 4, 1)},
       {red},
       {3, 4}},
      {"nothing wanted free: a pair that thaws wanted stones",
       {stone(1, blue, 0, 0), stone(2, blue, 1, 0), stone(3, blue, 4, 0), stone(4, blue, 5, 0)},
       {stone(5, blue, 4, 1), stone(6, red, 0, 1)},
       {red},
       {1, 2}},
      {"frost across a corner does not thaw",
       {stone(1, blue, 0, 0), stone(2, blue, 1, 0)},
       {stone(5, red, 2, 1)},
       {red},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenPlayer::Sight sight;
    sight.stones = c.stones;
    sight.frozen = c.frozen;
    sight.wanted = c.wanted;
    std::vector<std::uint64_t> ids;
    for (const auto& s : ScreenPlayer::Choose(sight, ScreenPlayer::Groups(sight.stones))) ids.push_back(s.id);
    EXPECT_EQ(ids, c.chosen);
  }
}

}  // namespace
}  // namespace velmora::test
