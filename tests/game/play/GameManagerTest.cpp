/*
 * Drives a level's state machine by sending events straight onto the bus, where a played level
 * would need clicks or a running timer, and checks the state, the game clock, the player's record
 * and the scene that follow. A test builds a Level, gets a running GameManager for it, usually
 * from Play, and moves it on with EmitTimeOut, EmitRequirementFulfilled and EmitGameResumed, whose
 * effect depends on the state they arrive in. Prefs, Time::timeScale and the dispatcher's events
 * are shared by the whole process, so table-driven tests set the app up again for each case. Two
 * further tests project world points through the camera to check what is on screen.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/input/Input.h"
#include "engine/App.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIRect.h"
#include "game/goals/RequirementCounter.h"
#include "game/play/EventDispatcher.h"
#include "game/play/LevelHandOff.h"
#include "game/playfield/Spawner.h"
#include "game/profile/PlayerData.h"
#include "game/play/LevelSceneFixture.h"

namespace velmora::test {
namespace {

using State = GameManager::State;

using Controller = LevelSceneTest;

// Pages alone do not lead to StartDialog: the third case has the same pages as the first, yet
// tutorialShown in the level's record sends it straight to Playing.
TEST_F(Controller, StartsWithTheStartPagesUnlessThereAreNoneOrTheTutorialWasSeen) {
  struct Case {
    const char* name;
    bool pages;
    bool tutorialShown;
    State expected;
    const char* line;
  } cases[] = {
      {"pages to show", true, false, State::StartDialog, "Show start dialog"},
      {"no pages", false, false, State::Playing, "Skipping start dialog"},
      {"tutorial seen", true, true, State::Playing, "Skipping start dialog"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh app and empty prefs keep one case's record out of the next. The profile is fetched
    // after the wipe and changed before Play, because the choice between pages and play has been
    // made by the time Play returns.
    App::InitForTests(DataDir());
    Prefs::DeleteAll();
    PlayerData* pd = Profile();
    pd->LevelDataFor(3)->tutorialShown = c.tutorialShown;
    Level l = MakeLevel();
    if (c.pages) l.dialogs = {{nullptr, "Hello"}, {nullptr, "Go!"}};
    // Capturing has to begin before Play, since the expected line is written while the level
    // starts.
    LogCapture log;
    GameManager* gm = Play(l);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->GameState(), c.expected);
    EXPECT_TRUE(log.Contains(c.line));
    // The clock follows the state: 0 while the start pages are up, 1 once the level plays.
    EXPECT_EQ(Time::timeScale, c.expected == State::StartDialog ? 0.0f : 1.0f);
  }
}

// GameResumed is what a closing dialog sends. Arriving in StartDialog it starts play, raises
// ResumedPlaying once, lets time run and marks the record's seenWelcome.
TEST_F(Controller, LeavingTheStartPagesPlaysAndRecordsTheDialogSeen) {
  PlayerData* pd = Profile();
  Level l = MakeLevel();
  l.dialogs = {{nullptr, "Hello"}};
  GameManager* gm = Play(l);
  ASSERT_EQ(gm->GameState(), State::StartDialog);
  int resumed = 0;
  GameManager::ResumedPlaying.Subscribe(&resumed, [&] { ++resumed; });
  EventDispatcher::EmitGameResumed();
  EXPECT_EQ(gm->GameState(), State::Playing);
  EXPECT_EQ(resumed, 1);
  EXPECT_TRUE(pd->LevelDataFor(3)->seenWelcome);
  EXPECT_EQ(Time::timeScale, 1.0f);
}

// The same TimeOut event means two things. From Playing it opens the continue offer and costs
// nothing yet; arriving in ContinueDialog it counts as a refusal, takes the life and shows the
// failure pages.
TEST_F(Controller, FirstTimeOutOffersTheContinueWithTimeStopped_SecondLosesTheLevel) {
  Level l = MakeLevel();
  l.failedDialogs = {{nullptr, "Lost"}};
  GameManager* gm = Play(l);
  std::vector<int> lost;
  EventDispatcher::LoseLife.Subscribe(&lost, [&](int i) { lost.push_back(i); });
  std::vector<std::string> pages;
  EventDispatcher::ShowDialog.Subscribe(&pages, [&](const std::vector<Level::Dialog>& d) {
    for (auto& p : d) pages.push_back(p.text);
  });

  LogCapture log;
  EventDispatcher::EmitTimeOut();
  EXPECT_EQ(gm->GameState(), State::ContinueDialog);
  EXPECT_TRUE(log.Contains("Showing continue dialog"));
  // Thirty frames still run here, so an exact match shows that the clock is stopped and not merely
  // slow.
  const double t = Time::time;
  Step(30);
  EXPECT_EQ(Time::time, t) << "game time stands still under the continue dialog";
  EXPECT_TRUE(lost.empty());

  EventDispatcher::EmitTimeOut();  // the continue was declined
  EXPECT_EQ(gm->GameState(), State::FailedDialog);
  // LoseLife carries the index of the lost level, which is 3 for the level from MakeLevel.
  EXPECT_EQ(lost, std::vector<int>{3});
  EXPECT_EQ(pages, std::vector<std::string>{"Lost"});

  EventDispatcher::EmitGameResumed();  // the failure pages were passed
  EXPECT_EQ(gm->GameState(), State::Exiting);
  // Exiting is set at once, but the map only becomes the active scene in a following frame.
  Step(1);
  EXPECT_EQ(SceneManager::ActiveScene(), "LevelSelect");
  // The handlers write into local vectors by reference, so they have to go before those vectors
  // do. The address given at Subscribe is the key that removes them.
  EventDispatcher::LoseLife.Unsubscribe(&lost);
  EventDispatcher::ShowDialog.Unsubscribe(&pages);
}

// The continue is offered once in a level: after it was granted, the next TimeOut goes from
// Playing directly to FailedDialog.
TEST_F(Controller, ContinueGrantedReturnsToPlaying_ALevelWithoutFailurePagesShowsTheDefault) {
  GameManager* gm = Play(MakeLevel());
  std::vector<std::string> pages;
  EventDispatcher::ShowDialog.Subscribe(&pages, [&](const std::vector<Level::Dialog>& d) {
    for (auto& p : d) pages.push_back(p.text);
  });
  EventDispatcher::EmitTimeOut();
  EventDispatcher::EmitGameResumed();
  EXPECT_EQ(gm->GameState(), State::Playing);
  EXPECT_EQ(Time::timeScale, 1.0f);
  EventDispatcher::EmitTimeOut();  // time ran out again after the continue
  EXPECT_EQ(gm->GameState(), State::FailedDialog);
  // The level brings no failure pages, so the ones shown are counted against the manager's own
  // failedDialog. The check for emptiness below keeps 0 == 0 from passing.
  ASSERT_EQ(pages.size(), gm->failedDialog.size());
  EXPECT_FALSE(pages.empty());
  EventDispatcher::ShowDialog.Unsubscribe(&pages);
}

// Meets every requirement through the bus, as the counters do.
void MeetAll(GameManager* gm) {
  // The list is copied because each emit runs handlers that can move the level on; the loop then
  // does not depend on gm->level staying as it was.
  const auto reqs = gm->level->requirementList;
  for (auto& r : reqs) EventDispatcher::EmitRequirementFulfilled(r.type);
}

// Each case walks from FinishDialog to the map, one GameResumed per entry in after. The diamond
// dialog comes only on a first win of a level with that reward, and the double-coins dialog only
// when coins were gained; a case with both shows the diamond first.
TEST_F(Controller, FinishPathsWithAndWithoutTheRewardDialogs) {
  struct Case {
    const char* name;
    bool diamondReward;
    int wonBefore;
    int best;
    int earned;
    std::vector<State> after;  // the state after each GameResumed
    // Only coins above the stored best count, and never less than 0: 100 earned against a best of
    // 50 gains 50, while 100 against 120 gains 0 and skips the double-coins dialog.
    int coinsGained;
  } cases[] = {
      {"nothing gained", false, 0, 0, 0, {State::Exiting}, 0},
      {"below the best", false, 1, 120, 100, {State::Exiting}, 0},
      {"above the best", false, 1, 50, 100, {State::DoubleCoinsDialog, State::Exiting}, 50},
      {"first win with a diamond reward", true, 0, 0, 40,
       {State::DiamondRewardDialog, State::DoubleCoinsDialog, State::Exiting}, 40},
      {"second win with a diamond reward", true, 1, 0, 40, {State::DoubleCoinsDialog, State::Exiting}, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App::InitForTests(DataDir());
    Prefs::DeleteAll();
    // The reward dialog's own template comes with the daily reward; a plain panel stands in.
    if (!Assets::HasTemplate("Dialogs/DiamondReward"))
      Assets::RegisterTemplate("Dialogs/DiamondReward", [] { return GameObject::Create("DiamondReward"); });
    PlayerData* pd = Profile();
    // The earlier wins and the best result have to be in the record before the level is finished,
    // since the finish compares against them.
    pd->LevelDataFor(3)->winCount = c.wonBefore;
    pd->LevelDataFor(3)->bestCoins = c.best;
    Level l = MakeLevel();
    l.requirementList = {{S("gem-red"), 5}, {S("gem-blue"), 5}};
    l.diamondReward = c.diamondReward;
    GameManager* gm = Play(l);
    ASSERT_EQ(gm->requirementCount, 2);
    EventDispatcher::EmitReceivedCoins(c.earned);

    int stopped = 0;
    EventDispatcher::StopTimer.Subscribe(&stopped, [&] { ++stopped; });
    std::vector<int> finished;
    // The event reports all coins of the run, not just the gain: in "below the best" it carries
    // 100 although coinsGained is 0.
    EventDispatcher::LevelFinished.Subscribe(&finished, [&](int i, int coins, int stars) {
      finished = {i, coins, stars};
    });
    // Two requirements are pending, so the finish, and with it the single StopTimer, comes with
    // the second event.
    MeetAll(gm);
    EXPECT_EQ(gm->GameState(), State::FinishDialog);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(gm->stars, 3) << "a full timer gives three stars";
    for (State s : c.after) {
      EventDispatcher::EmitGameResumed();
      EXPECT_EQ(gm->GameState(), s);
    }
    EXPECT_EQ(finished, (std::vector<int>{3, c.earned, 3}));
    EXPECT_EQ(gm->coinsGained, c.coinsGained);
    Step(1);
    EXPECT_EQ(SceneManager::ActiveScene(), "LevelSelect");
    EventDispatcher::StopTimer.Unsubscribe(&stopped);
    EventDispatcher::LevelFinished.Unsubscribe(&finished);
  }
}

// The level is stored and its scene loaded by hand, without Play, because the template name must
// change after the GameManager exists but before the first frame, in which it opens the start
// pages.
TEST_F(Controller, StartPagesWithNoStoryDialogWarnAndPlayOnWithoutBeingMarkedSeen) {
  PlayerData* pd = Profile();
  Level l = MakeLevel();
  l.dialogs = {{nullptr, "Hello"}};
  Prefs::SetString("currentlevel", l.ToJsonString());
  SceneManager::LoadSceneImmediate(l.SceneToLoad());
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  gm->dialogTemplate = "Dialogs/NoSuchStory";
  LogCapture log;
  Step(1);
  EXPECT_EQ(gm->GameState(), State::Playing);
  EXPECT_EQ(Time::timeScale, 1.0f);
  bool warned = false;
  for (auto& line : log.Lines()) warned |= line.level == LogLevel::Warning && line.text.find("start pages") != std::string::npos;
  EXPECT_TRUE(warned);
  const double t = Time::time;
  // Beyond the scale being 1, this checks that the clock really advances, so the level is not left
  // frozen under pages that never appeared.
  StepSeconds(0.5);
  EXPECT_GT(Time::time, t) << "game time runs";
  EXPECT_FALSE(pd->LevelDataFor(3)->seenWelcome) << "pages nobody saw are not recorded as seen";
}

// With its template missing, a reward dialog cannot send the GameResumed that would end it, so the
// manager has to step past it by itself. In the second case it passes two such dialogs within one
// event.
TEST_F(Controller, SkippedRewardDialogsMoveTheStateMachineOnOnce) {
  struct Case {
    const char* name;
    bool diamondReward;
    int earned;
  } cases[] = {
      {"no diamond reward dialog", true, 0},
      {"no diamond reward and no double-coins dialog", true, 40},
      {"no double-coins dialog", false, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App::InitForTests(DataDir());
    Prefs::DeleteAll();
    PlayerData* pd = Profile();
    pd->LevelDataFor(3)->winCount = 0;
    pd->LevelDataFor(3)->bestCoins = 0;
    Level l = MakeLevel();
    l.diamondReward = c.diamondReward;
    GameManager* gm = Play(l);
    // Changing the names after Play is early enough, as the templates are looked up when their
    // dialog is due.
    gm->diamondRewardDialogTemplate = "Dialogs/NoSuchDiamondReward";
    gm->doubleCoinsDialogTemplate = "Dialogs/NoSuchDoubleCoins";
    EventDispatcher::EmitReceivedCoins(c.earned);
    MeetAll(gm);
    ASSERT_EQ(gm->GameState(), State::FinishDialog);
    LogCapture log;
    // This one event must lead all the way to Exiting. The two log counts of 1 show that skipping
    // neither handles the finish a second time nor enters Exiting twice.
    EventDispatcher::EmitGameResumed();
    EXPECT_EQ(gm->GameState(), State::Exiting);
    EXPECT_EQ(log.Count("new state: Exiting"), 1) << "the map is asked for once";
    EXPECT_EQ(log.Count("RESUME, state: FinishDialog"), 1);
    Step(1);
    EXPECT_EQ(SceneManager::ActiveScene(), "LevelSelect");
  }
}

// A stored level can fail at several stages: as text, in its sprite names, in its index, in its
// sizes or because it can never be won. Each time a warning names the problem and the player lands
// on the map.
TEST_F(Controller, UnreadableCurrentLevelGoesBackToTheMap) {
  // Valid indexes run from 0 to past - 1, so past itself is the smallest one refused for being too
  // high. A missing index is reported as -1 and refused too.
  const int past = LevelHandOff::LevelCount();
  struct Case {
    const char* name;
    std::string json;
    // A fragment of the warning, searched for as a substring. The last case joins two problems
    // with a semicolon, so the check must go on after the first one it finds.
    std::string problem;
  } cases[] = {
      {"not JSON", "{ this is not", "currentlevel"},
      {"unknown sprite", R"({"fieldSize":{"x":5,"y":5},"enabledTiles":["gem-nosuch"],"index":0})", "gem-nosuch"},
      {"huge index", R"({"fieldSize":{"x":5,"y":5},"enabledTiles":["gem-red"],"index":2000000000})",
       "has the index 2000000000, outside the chapters' levels (0 to " + std::to_string(past - 1) + ")"},
      {"index just past the chapters",
       R"({"fieldSize":{"x":5,"y":5},"enabledTiles":["gem-red"],"index":)" + std::to_string(past) + "}",
       "has the index " + std::to_string(past) + ", outside"},
      {"no index", R"({"fieldSize":{"x":5,"y":5},"enabledTiles":["gem-red"]})", "has the index -1, outside"},
      {"huge field", R"({"fieldSize":{"x":100000,"y":100000},"enabledTiles":["gem-red"],"index":0})",
       "\"currentlevel\" cannot be played: member fieldSize.x holds 100000, not 1 to 24 columns"},
      {"never won", R"({"fieldSize":{"x":5,"y":5},"enabledTiles":["gem-red"],"index":0,
          "requirementList":[{"type":"gem-blue","amount":5}],"timeSeconds":-3})",
       "member timeSeconds holds -3, below 0; member requirementList[0].type names \"gem-blue\", a tile the level never draws"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App::InitForTests(DataDir());
    Prefs::SetString("currentlevel", c.json);
    LogCapture log;
    SceneManager::LoadSceneImmediate("GamePlay");
    // These frames leave room for both the refusal and the change to the map.
    Step(3);
    bool warned = false;
    for (auto& line : log.Lines())
      if (line.level == LogLevel::Warning && line.text.find(c.problem) != std::string::npos) warned = true;
    EXPECT_TRUE(warned);
    EXPECT_EQ(SceneManager::ActiveScene(), "LevelSelect");
    EXPECT_TRUE(Profile()->data.levels.empty()) << "a refused level makes no record";
  }
}

// Losing focus pauses and regaining it resumes, but only in Playing. The counters tell the two
// sources apart: under the continue dialog paused stays at 1 after a focus loss and reaches 2 with
// Escape.
TEST_F(Controller, BackKeyPausesInAnyState_FocusPausesOnlyWhilePlaying) {
  GameManager* gm = Play(MakeLevel());
  int paused = 0, resumed = 0;
  EventDispatcher::GamePaused.Subscribe(&paused, [&] { ++paused; });
  EventDispatcher::GameResumed.Subscribe(&resumed, [&] { ++resumed; });
  World::Get().BroadcastFocus(false);
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(Time::timeScale, 0.0f);
  World::Get().BroadcastFocus(true);
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(Time::timeScale, 1.0f);

  EventDispatcher::EmitTimeOut();
  ASSERT_EQ(gm->GameState(), State::ContinueDialog);
  World::Get().BroadcastFocus(false);
  EXPECT_EQ(paused, 1) << "focus changes are ignored under a dialog";
  Input::InjectKeyDown(Key::Escape);
  Step(1);
  EXPECT_EQ(paused, 2) << "the back key pauses under a dialog too";
  EventDispatcher::GamePaused.Unsubscribe(&paused);
  EventDispatcher::GameResumed.Unsubscribe(&resumed);
}

TEST_F(Controller, CameraEndsWithTheFieldAndTheCountersOnScreen_AlsoBehindTheStartPages) {
  // Start pages stop game time; the zoom must not wait for them, or the field behind the
  // pages is drawn from close up.
  for (bool pages : {false, true}) {
    SCOPED_TRACE(pages ? "behind the start pages" : "no pages");
    World::Get().Reset();
    App::InitForTests(DataDir());
    Prefs::DeleteAll();
    Level l = MakeLevel();
    l.fieldSize = {8, 9};
    l.enabledTiles.push_back(S("gem-green"));
    l.requirementList = {{S("gem-red"), 5}, {S("gem-blue"), 5}, {S("gem-green"), 5}};
    if (pages) l.dialogs = {{nullptr, "Hello"}};
    GameManager* gm = Play(l);
    ASSERT_EQ(gm->GameState(), pages ? State::StartDialog : State::Playing);
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    // The field's outer corners (eight columns 1.05 apart from x = 0) and where the counters hang.
    const float right = 7 * 1.05f + 0.5f;
    // The right edge is 7 * 1.05 + 0.5 = 7.85, the centre of the eighth column plus half a unit,
    // just as the left edge lies half a unit before the first.
    const Vec3 points[] = {{-0.5f, 0, 0}, {right, 0, 0}, {right, 9, 0}, gm->requirementStartPos};
    auto allOnScreen = [&] {
      for (Vec3 p : points) {
        Vec3 s = cam->WorldToScreenPoint(p);
        // A point with z at or below 0 lies behind the camera, where its x and y could still fall
        // inside the window. The upper bounds are exclusive, as pixels run from 0 to width - 1.
        if (s.z <= 0 || s.x < 0 || s.x >= cam->pixelWidth() || s.y < 0 || s.y >= cam->pixelHeight()) return false;
      }
      return true;
    };
    EXPECT_TRUE(EngineTest::StepUntil(allOnScreen, 10));
    EXPECT_LT(cam->transform().Position().z, -2.5f) << "the zoom moved the camera back from its start point";
    // Had the pages closed early, time would have run again and the zoom could have used it. These
    // checks prove that it finished with the clock stopped.
    if (pages) {
      EXPECT_EQ(gm->GameState(), State::StartDialog) << "still under the pages";
      EXPECT_EQ(Time::timeScale, 0.0f);
    }
  }
}

// The field and its counters fill what the overlay leaves of the window, clear of its edges
// and of every overlay element, at every window shape, and again at once after a resize.
TEST_F(Controller, CameraFitsTheFieldIntoTheFreePartOfAnyWindow) {
  struct Case {
    int w, h;
    // Zero means the window keeps its size; only the last case changes shape, from 1280x720 to
    // 640x900, while the level is open.
    int resizedW = 0, resizedH = 0;
  } cases[] = {{1280, 720}, {560, 760}, {1200, 400}, {480, 320}, {1920, 1080}, {1280, 720, 640, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.resizedW ? " then resized" : ""));
    App::InitForTests(DataDir());
    // The size is set before Play, so the level already opens in this window.
    Screen::width = c.w;
    Screen::height = c.h;
    Level l = MakeLevel();
    l.fieldSize = {8, 9};
    l.enabledTiles.push_back(S("gem-green"));
    l.requirementList = {{S("gem-red"), 5}, {S("gem-blue"), 5}, {S("gem-green"), 5}};
    GameManager* gm = Play(l);
    // Gives the opening zoom time to end. After the resize below there is just one frame, so the
    // camera has to take its new place at once instead of zooming there.
    StepSeconds(1);
    if (c.resizedW) {
      Screen::width = c.resizedW;
      Screen::height = c.resizedH;
      Step(1);
    }
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    // What must show: the field's corners and every corner of the counters' sprites.
    const float right = 7 * 1.05f + 0.5f, top = gm->spawner()->FieldHeight();
    std::vector<Vec3> points{{-0.5f, 0, 0}, {right, 0, 0}, {-0.5f, top, 0}, {right, top, 0}};
    for (auto& counter : gm->requirementCounters)
      for (auto* sr : counter->gameObject()->GetComponentsInChildren<SpriteRenderer>()) {
        // A sprite's size is in its own space, so half of it to each side gives the local corners,
        // (1, 0.5) for a 2 by 1 sprite, and TransformPoint carries them into the world.
        const Transform& t = sr->transform();
        for (float sx : {-0.5f, 0.5f})
          for (float sy : {-0.5f, 0.5f}) points.push_back(t.TransformPoint({sx * sr->size.x, sy * sr->size.y, 0}));
      }
    std::vector<Rect> hud;
    for (Transform* t : GameObject::Find("CanvasOverlay")->transform().Children())
      if (auto* r = t->gameObject()->GetComponent<UIRect>(); r && t->gameObject()->ActiveSelf()) {
        Rect sr = r->ScreenRect();
        // Elements covering a quarter of the window or more are left out: a full-window layer
        // would contain every point and fail each check. At 1280x720 the limit is 230400 square
        // pixels.
        if (sr.width * sr.height < 0.25f * static_cast<float>(Screen::width * Screen::height)) hud.push_back(sr);
      }
    // Two percent of the shorter side: 14.4 pixels at 1280x720, 8 at 1200x400.
    const float margin = 0.02f * static_cast<float>(std::min(Screen::width, Screen::height));
    // The bounds start inside out, far beyond any window, so the first point replaces all four.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (Vec3 p : points) {
      Vec3 s = cam->WorldToScreenPoint(p);
      EXPECT_GT(s.z, 0);
      EXPECT_GE(s.x, margin);
      EXPECT_LE(s.x, static_cast<float>(Screen::width) - margin);
      EXPECT_GE(s.y, margin);
      EXPECT_LE(s.y, static_cast<float>(Screen::height) - margin);
      for (const Rect& r : hud) EXPECT_FALSE(r.Contains({s.x, s.y})) << "under an overlay element at " << s.x << ", " << s.y;
      x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
    // It uses the room it has: most of the height, or most of the width.
    const float share = std::max((x1 - x0) / static_cast<float>(Screen::width), (y1 - y0) / static_cast<float>(Screen::height));
    // The larger of the two shares counts, because a field that keeps its proportions is limited
    // by one side; in a 1200x400 window it can fill the height but not the width.
    EXPECT_GT(share, 0.6f);
  }
}

// A dialog that cannot be created sends no answer, so the manager answers for it: a missing
// continue dialog means declined, a missing success dialog means the finish is complete.
TEST_F(Controller, MissingDialogTemplatesNeverLeaveTheLevelHanging) {
  GameManager* gm = Play(MakeLevel());
  gm->continueDialogTemplate = "Dialogs/NoSuchContinue";
  gm->successDialog = "Dialogs/NoSuchStars";
  int lost = 0, finished = 0;
  EventDispatcher::LoseLife.Subscribe(&lost, [&](int) { ++lost; });
  EventDispatcher::LevelFinished.Subscribe(&finished, [&](int, int, int) { ++finished; });
  // One TimeOut now covers both steps, from Playing past the missing offer to FailedDialog, and
  // still takes a single life.
  EventDispatcher::EmitTimeOut();
  EXPECT_EQ(gm->GameState(), State::FailedDialog) << "no continue dialog counts as declined";
  EXPECT_EQ(lost, 1);

  // The failed level is replaced by a new one, and gm with it. The two handlers subscribed above
  // are expected to outlast this, which is why finished can be counted without subscribing again.
  App::InitForTests(DataDir());
  gm = Play(MakeLevel());
  gm->successDialog = "Dialogs/NoSuchStars";
  // This is the level's only requirement, so one event wins it. No coins were earned, so no
  // double-coins dialog stands between the win and Exiting.
  EventDispatcher::EmitRequirementFulfilled(S("gem-red"));
  EXPECT_EQ(finished, 1) << "no success dialog finishes at once";
  EXPECT_EQ(gm->GameState(), State::Exiting);
  EventDispatcher::LoseLife.Unsubscribe(&lost);
  EventDispatcher::LevelFinished.Unsubscribe(&finished);
}

}  // namespace
}  // namespace velmora::test
