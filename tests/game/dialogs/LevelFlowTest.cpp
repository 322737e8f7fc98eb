// The dialogs, the counters and the clock inside the real level scene, driven by the level
// controller as in play.
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "game/dialogs/ContinueDialog.h"
#include "game/dialogs/DialogHandler.h"
#include "game/dialogs/Pause.h"
#include "game/dialogs/StarsDialog.h"
#include "game/goals/RequirementCounterChained.h"
#include "game/goals/Timer.h"
#include "game/play/EventDispatcher.h"
#include "game/play/LevelSceneFixture.h"

namespace velmora::test {
namespace {

class LevelFlowTest : public LevelSceneTest {
 protected:
  template <class T>
  static T* Find() {
    return GameObject::FindObjectOfType<T>();
  }
  // The path is relative to the component's own object. A missing child or a child without a
  // button gives null.
  static Button* ButtonIn(Component* c, const char* path) {
    Transform* t = c->transform().Find(path);
    return t ? t->gameObject()->GetComponent<Button>() : nullptr;
  }
};

// Two pages are needed to see that the first Next only turns the page and the second one starts
// play.
TEST_F(LevelFlowTest, StartPagesPauseTheLevelUntilTheLastOneIsPassed) {
  Level l = MakeLevel();
  l.dialogs = {{S("gem-red"), "Welcome"}, {nullptr, "Collect the reds"}};
  GameManager* gm = Play(l);
  ASSERT_NE(gm, nullptr);
  DialogHandler* story = Find<DialogHandler>();
  ASSERT_NE(story, nullptr);
  EXPECT_EQ(gm->GameState(), GameManager::State::StartDialog);
  EXPECT_EQ(Time::timeScale, 0);
  Timer* t = Find<Timer>();
  ASSERT_NE(t, nullptr);
  // Frames go by here, but with the time scale at 0 the game's time does not advance.
  StepSeconds(2);
  float left = t->time;
  EXPECT_GT(left, 0);

  ASSERT_TRUE(ButtonIn(story, "Panel/Buttons/Next")->Press());
  EXPECT_EQ(gm->GameState(), GameManager::State::StartDialog);
  ASSERT_TRUE(ButtonIn(story, "Panel/Buttons/Next")->Press());
  EXPECT_EQ(gm->GameState(), GameManager::State::Playing);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FLOAT_EQ(t->time, left) << "the clock stood still while the pages showed";
}

TEST_F(LevelFlowTest, MeetingTheRequirementOpensTheStarsAndClosingThemLeaves) {
  GameManager* gm = Play(MakeLevel());
  ASSERT_EQ(gm->requirementCounters.size(), 1u);
  RequirementCounter* c = gm->requirementCounters[0].Get();
  // The level scene is expected to supply the chained kind of counter, seen here through its base
  // type.
  ASSERT_NE(dynamic_cast<RequirementCounterChained*>(c), nullptr);
  EXPECT_EQ(c->remaining(), 5);
  EXPECT_EQ(c->GetSprite()->name, "gem-red");
  Timer* t = Find<Timer>();
  Step(2);  // the controller starts the clock a frame after set-up
  EXPECT_TRUE(t->running);

  // The event stands in for real play. Five reds meet the requirement of 5 exactly, and the state
  // changes within the call, before another frame runs.
  EventDispatcher::EmitTilesCollected("gem-red", 5);
  EXPECT_EQ(gm->GameState(), GameManager::State::FinishDialog);
  EXPECT_FALSE(t->running);
  StarsDialog* stars = Find<StarsDialog>();
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->stars, 3);
  Step(1);
  ASSERT_TRUE(ButtonIn(stars, "Panel/Continue")->Press());
  // Only leaving the dialog is checked here, not which state follows.
  EXPECT_NE(gm->GameState(), GameManager::State::FinishDialog);
}

TEST_F(LevelFlowTest, TheFirstTimeOutOffersAContinueAndGivingUpLosesTheLevel) {
  int lost = 0;
  EventDispatcher::LoseLife.Subscribe(this, [&lost](int) { ++lost; });
  Level l = MakeLevel();
  // A limit of 3 seconds and 3.2 seconds of frames let the clock run out by itself, rather than by
  // an emitted event.
  l.timeSeconds = 3;
  GameManager* gm = Play(l);
  StepSeconds(3.2);
  EXPECT_EQ(gm->GameState(), GameManager::State::ContinueDialog);
  ContinueDialog* d = Find<ContinueDialog>();
  ASSERT_NE(d, nullptr);
  // The game must stand still while the offer is open.
  EXPECT_EQ(Time::timeScale, 0);
  Step(1);
  ASSERT_TRUE(ButtonIn(d, "Panel/GiveUp")->Press());
  EXPECT_EQ(gm->GameState(), GameManager::State::FailedDialog);
  EXPECT_EQ(lost, 1);
  DialogHandler* story = Find<DialogHandler>();
  ASSERT_TRUE(story->IsOpen()) << "the failure pages show";
  // Passing the failure page ends the level just as passing the last start page begins it: through
  // the same story dialog.
  story->ShowNextPage();
  EXPECT_EQ(gm->GameState(), GameManager::State::Exiting);
}

TEST_F(LevelFlowTest, TheClosedStoryDialogIsOffScreenAtAnyWindowSize) {
  // A resized width of 0 means that the window keeps its first size.
  struct Case {
    const char* name;
    int w, h;
    int resizedW = 0, resizedH = 0;
  } cases[] = {
      {"reference size", 1280, 720},
      {"small", 640, 360},
      {"tall", 720, 1280},
      {"large", 2560, 1440},
      {"made tall after the start", 1280, 720, 720, 1280},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case sets the app up again and only then sets the window size, before the level is
    // built.
    App::InitForTests(DataDir());
    Screen::width = c.w;
    Screen::height = c.h;
    Level l = MakeLevel();
    l.dialogs = {{nullptr, "Hello"}};
    Play(l);
    DialogHandler* story = Find<DialogHandler>();
    ASSERT_NE(story, nullptr);
    ASSERT_TRUE(story->IsOpen());
    story->ShowNextPage();
    ASSERT_FALSE(story->IsOpen());
    // The pause gives the panel time to finish sliding out before the window changes. A panel
    // parked at 720 in a window 720 high would be back in view once the height is 1280, so it has
    // to move on.
    if (c.resizedW) {
      StepSeconds(1.5);
      Screen::width = c.resizedW;
      Screen::height = c.resizedH;
    }
    UIRect* panel = story->dialogPanel.Get();
    UIRect* picture = story->character->rectTransform();
    // The picture rides on the panel: gone to the left or above with it.
    auto gone = [](Rect r) {
      // A rect's y is its lower edge and grows upwards, so y at or beyond the window's height
      // means above it. Left, above and right all count as gone; below does not.
      return r.x + r.width <= 0 || r.y >= static_cast<float>(Screen::height) || r.x >= static_cast<float>(Screen::width);
    };
    // The panel itself must leave through the top, while the picture may be out on any of the
    // accepted sides. The window's size is read anew in each frame, so a resize is taken into
    // account.
    ASSERT_TRUE(StepUntil([&] {
      return panel->ScreenRect().y >= static_cast<float>(Screen::height) && gone(picture->ScreenRect());
    }, 3)) << "panel bottom at " << panel->ScreenRect().y << " of " << Screen::height << ", picture at "
           << picture->ScreenRect().x << ", " << picture->ScreenRect().y;
  }
}

TEST_F(LevelFlowTest, ThePauseStaysHiddenUnderStoryPagesAndShowsForABackKeyInPlay) {
  Level l = MakeLevel();
  l.dialogs = {{nullptr, "Welcome"}};
  l.timeSeconds = 2;
  GameManager* gm = Play(l);
  Pause* pause = Find<Pause>();
  ASSERT_NE(pause, nullptr);
  Button* resume = ButtonIn(pause, "PauseDialog/Panel/Resume");
  ASSERT_NE(resume, nullptr);
  DialogHandler* story = Find<DialogHandler>();
  ASSERT_TRUE(story->IsOpen());
  // The whole chain of parents is considered, because the dialog can be hidden by an object above
  // it.
  auto pauseShown = [&] { return pause->pauseDialog->ActiveInHierarchy(); };

  EXPECT_FALSE(pauseShown()) << "under the start pages";
  Input::InjectKeyDown(Key::Escape);
  Step(1);
  EXPECT_FALSE(pauseShown()) << "a back key under the start pages";
  // Press reports false for a button that is not showing, so a hidden pause cannot resume the game
  // under the start pages.
  EXPECT_FALSE(resume->Press());
  EXPECT_EQ(gm->GameState(), GameManager::State::StartDialog);

  story->ShowNextPage();
  ASSERT_EQ(gm->GameState(), GameManager::State::Playing);
  // The key is still down from the first attempt. It has to be released before a second press can
  // register.
  Input::InjectKeyUp(Key::Escape);
  Input::InjectKeyDown(Key::Escape);
  Step(1);
  EXPECT_TRUE(pauseShown()) << "a back key during play";
  ASSERT_TRUE(resume->Press());
  EXPECT_FALSE(pauseShown());
  // Losing focus opens the pause without any key, and getting it back closes it again without a
  // press on Resume.
  World::Get().BroadcastFocus(false);
  EXPECT_TRUE(pauseShown()) << "a focus loss during play";
  World::Get().BroadcastFocus(true);
  EXPECT_FALSE(pauseShown());

  // Out of time twice: the failure pages show, and the pause stays away from them too.
  EventDispatcher::EmitTimeOut();
  // The first time-out brings the offer to continue, the second one the loss. The pause must stay
  // hidden although the game stands still here as well.
  EventDispatcher::EmitTimeOut();
  ASSERT_EQ(gm->GameState(), GameManager::State::FailedDialog);
  ASSERT_TRUE(story->IsOpen());
  EXPECT_FALSE(pauseShown()) << "under the failure pages";
  EXPECT_FALSE(resume->Press());
}

}  // namespace
}  // namespace velmora::test
