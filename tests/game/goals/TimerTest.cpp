/*
 * Plays a countdown clock built from its real template under a canvas and checks its stars,
 * readout, hourglass pictures, freeze, music and time-out event. Most tests raise the start event
 * with a number of seconds, step the engine's time forward and read the clock's fields. A time out
 * comes back through the event dispatcher and is counted in the fixture, which shows both that it
 * came and that it was not repeated. A profile with bought seconds has to exist before the clock
 * is started, because they are added to the level's total.
 */
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/audio/MusicManager.h"
#include "game/dialogs/ContinueDialog.h"
#include "game/goals/Timer.h"
#include "game/goals/TimerReadout.h"
#include "engine/ui/Text.h"
#include "game/play/EventDispatcher.h"
#include "game/profile/PlayerData.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

class TimerTest : public EngineTest {
 protected:
  // The canvas comes first because Clock() places the timer under it. The subscription counts time
  // outs for the whole test, so a second one shows up as 2.
  void SetUp() override {
    EngineTest::SetUp();
    overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
    EventDispatcher::TimeOut.Subscribe(this, [this] { ++timeOuts; });
  }
  // A profile that has bought the one-second item `extra` times.
  void Profile(int extra) {
    auto* pd = GameObject::Create("PlayerData")->AddComponent<PlayerData>();
    pd->data.powerupBuysKeys = {"shop_1_second"};
    pd->data.powerupBuysCounts = {extra};
  }
  // Steps one frame before handing the timer over, so the tests raise their start event at a clock
  // that has already been through a frame.
  Timer* Clock() {
    Timer* t = Assets::InstantiateUnder("StopWatch", overlay)->GetComponent<Timer>();
    Step(1);
    return t;
  }
  // Null entries are skipped; each remaining star adds one while it is active.
  static int ActiveStars(const Timer* t) {
    int n = 0;
    for (auto& s : t->starObjects) n += s && s->ActiveSelf();
    return n;
  }
  GameObject* overlay = nullptr;
  int timeOuts = 0;
};

TEST_F(TimerTest, StarsFollowTheShareOfTimeLeft) {
  Timer* t = Clock();
  struct Case {
    float total, left;
    int stars;
  };
  // Both marks belong to the better result: exactly half left still gives three stars and exactly
  // a quarter still gives two. A total of 0 has no share to work out and counts as three.
  const Case cases[] = {
      {0, 0, 3}, {100, 100, 3}, {100, 50, 3}, {100, 49.9f, 2}, {100, 25, 2}, {100, 24.9f, 1}, {100, 0, 1},
  };
  for (const Case& c : cases) {
    t->totalTime = c.total;
    t->time = c.left;
    EXPECT_EQ(t->Stars(), c.stars) << c.left << " of " << c.total;
  }
}

TEST_F(TimerTest, TheReadoutUnderTheHourglassCountsTheSecondsLeft) {
  struct Case {
    float left;
    // Part seconds round up before the split into minutes, so 59.5 reads as 1:00, and 0 appears
    // only when nothing is left. Below zero stays at 0.
    const char* shown;
  } cases[] = {{0, "0"}, {-3, "0"}, {0.2f, "1"}, {9.0f, "9"}, {59.5f, "1:00"}, {60, "1:00"}, {61, "1:01"}, {605, "10:05"}};
  for (const Case& c : cases) EXPECT_EQ(TimerReadout::Format(c.left), c.shown) << c.left;

  Timer* t = Clock();
  Text* text = t->transform().Find("SecondsText")->gameObject()->GetComponent<Text>();
  EventDispatcher::EmitStartTimer(70);
  Step(1);
  EXPECT_EQ(text->text, "1:10");
  // 70 less 61.5 leaves 8.5 s, which rounds up to 9.
  StepSeconds(61.5);
  EXPECT_EQ(text->text, "9");
  EXPECT_GT(text->color.r, text->color.g) << "the last seconds show in red";
  ASSERT_TRUE(StepUntil([&] { return timeOuts > 0; }, 20));
  Step(1);
  EXPECT_EQ(text->text, "0") << "out of time: not the level's whole time again";
}

TEST_F(TimerTest, BoughtSecondsLengthenTheLevelAndMoveTheStarMarks) {
  Profile(3);
  Timer* t = Clock();
  EventDispatcher::EmitStartTimer(60);
  // With 63 s the marks lie at 31.5 and 15.75 s instead of 30 and 15. The checks below at 31 and
  // 15.5 s left fall between the two pairs, so they fail if the stars still use 60.
  EXPECT_FLOAT_EQ(t->totalTime, 63);
  EXPECT_TRUE(t->running);
  StepSeconds(31.0);  // 32 s left
  EXPECT_EQ(t->Stars(), 3);
  EXPECT_EQ(ActiveStars(t), 3);
  StepSeconds(1.0);  // 31 s left: below half of 63
  EXPECT_EQ(t->Stars(), 2);
  EXPECT_EQ(ActiveStars(t), 2);
  StepSeconds(15.5);  // 15.5 s left: below a quarter
  EXPECT_EQ(ActiveStars(t), 1);
  EXPECT_EQ(timeOuts, 0);
}

TEST_F(TimerTest, HourglassShowsTheShareUsed) {
  Timer* t = Clock();
  EventDispatcher::EmitStartTimer(10);
  ASSERT_EQ(t->timerPhases.size(), 5u);
  ASSERT_TRUE(t->image);
  EXPECT_TRUE(t->image->enabled());
  // The moments fit five equal shares of 10 s and keep clear of the changes: 2.5 s is a quarter
  // used, inside the second share.
  const struct {
    double at;
    const char* sprite;
  } steps[] = {{1.0, "hourglass-0"}, {2.5, "hourglass-1"}, {4.5, "hourglass-2"}, {6.5, "hourglass-3"}, {9.5, "hourglass-4"}};
  double now = 0;
  for (const auto& s : steps) {
    // StepSeconds moves on from the present moment, so only the difference is stepped.
    StepSeconds(s.at - now);
    now = s.at;
    EXPECT_EQ(t->image->sprite->name, s.sprite) << "at " << s.at << " s";
  }
}

TEST_F(TimerTest, RunsOutOnceAndAContinueGivesThirtySeconds) {
  Timer* t = Clock();
  EventDispatcher::EmitStartTimer(5);
  StepSeconds(5.2);
  EXPECT_EQ(timeOuts, 1);
  EXPECT_FALSE(t->running);
  // Exactly 0 although 5.2 s have passed: the time does not run below zero.
  EXPECT_EQ(t->time, 0);
  StepSeconds(2);
  EXPECT_EQ(timeOuts, 1);

  ContinueDialog::ContinuePlay.Raise();
  EXPECT_TRUE(t->running);
  // The continue sets the time left to 30 but leaves the total at 5, so the time left may exceed
  // the total.
  EXPECT_FLOAT_EQ(t->time, 30);
  EXPECT_FLOAT_EQ(t->totalTime, 5);
  StepSeconds(29.5);
  EXPECT_EQ(timeOuts, 1);
  StepSeconds(1);
  EXPECT_EQ(timeOuts, 2);
}

TEST_F(TimerTest, AContinueAddsTheBoughtSecondsToTheTotalAgain) {
  // The first case starts with 57 + 3 = 60 and the continue adds 3 again, giving 63. Stars then
  // follow 30 s over the new total: 30/63 is under half, 30/60 exactly half, 30/118 just over a
  // quarter and 30/121 just under.
  const struct {
    int seconds, extra;
    float totalAfter;
    int stars;
  } cases[] = {{57, 3, 63, 2}, {60, 0, 60, 3}, {118, 0, 118, 2}, {121, 0, 121, 1}};
  for (const auto& c : cases) {
    // Each case needs its own world and profile, or bought seconds would carry over. The overlay
    // is made anew because Clock() uses that pointer.
    World::Get().Reset();
    App::InitForTests(DataDir());
    EventDispatcher::ClearAll();
    overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
    Profile(c.extra);
    Timer* t = Clock();
    EventDispatcher::EmitStartTimer(c.seconds);
    ContinueDialog::ContinuePlay.Raise();
    EXPECT_FLOAT_EQ(t->time, 30);
    EXPECT_FLOAT_EQ(t->totalTime, c.totalAfter) << c.seconds;
    EXPECT_EQ(t->Stars(), c.stars) << c.seconds;
  }
}

TEST_F(TimerTest, NoTimeHidesTheClockAndGivesThreeStars) {
  Timer* t = Clock();
  EXPECT_FALSE(t->image->enabled()) << "no hourglass before the start";
  EventDispatcher::EmitStartTimer(0);
  EXPECT_FALSE(t->gameObject()->ActiveSelf());
  EXPECT_EQ(t->Stars(), 3);
  // A continue must not start a clock that was hidden for having no time.
  ContinueDialog::ContinuePlay.Raise();
  EXPECT_FALSE(t->running);
}

TEST_F(TimerTest, FreezeAddsSecondsAndShowsTheFrozenClockMeanwhile) {
  Timer* t = Clock();
  EventDispatcher::EmitStartTimer(10);
  StepSeconds(8.0);  // into the time-is-short stretch
  t->FreezeSeconds(1);
  // 2 s were left and the freeze adds 1. The time goes on falling while the frozen picture shows.
  EXPECT_NEAR(t->time, 3, 0.02f);
  EXPECT_TRUE(t->freezeImage->enabled());
  StepSeconds(0.5);
  EXPECT_TRUE(t->freezeImage->enabled());
  StepSeconds(0.6);
  EXPECT_FALSE(t->freezeImage->enabled());
  EXPECT_EQ(t->freezeSeconds, 0);
  // 8 + 0.5 + 0.6 + 1.8 makes 10.9 s, just short of 11; the next 0.2 s passes it.
  StepSeconds(1.8);
  EXPECT_EQ(timeOuts, 0) << "the level runs 11 s instead of 10";
  StepSeconds(0.2);
  EXPECT_EQ(timeOuts, 1);
}

TEST_F(TimerTest, StoppedGameTimeStopsTheClock) {
  Timer* t = Clock();
  EventDispatcher::EmitStartTimer(10);
  StepSeconds(1);
  float left = t->time;
  Time::timeScale = 0;
  StepSeconds(5);
  EXPECT_FLOAT_EQ(t->time, left);
  // The scale is shared by the whole process, so it is put back for later tests.
  Time::timeScale = 1;
}

TEST_F(TimerTest, TimeIsShortMusicFadesInSpeedsUpAndTheLevelMusicComesBack) {
  GameObject* mm = Assets::Instantiate("Audio/MusicManager");
  Step(1);
  AudioSource* level = MusicManager::Instance()->MusicSource();
  ASSERT_NE(level, nullptr);
  // A volume other than 1 shows that the fade scales the level's own setting and that the end
  // restores it.
  level->volume = 0.8f;
  Timer* t = Clock();
  AudioSource* hurry = t->timeIsShortMusic.Get();
  ASSERT_NE(hurry, nullptr);
  EventDispatcher::EmitStartTimer(20);

  StepSeconds(14.9);
  EXPECT_FALSE(hurry->isPlaying());
  EXPECT_FLOAT_EQ(level->volume, 0.8f);
  // The fade starts at 15 s, so one second in, the level music is at half of 0.8 and the other at
  // half of 1.
  StepSeconds(1.1);  // 16 s used: halfway through the 2 s fade
  EXPECT_TRUE(hurry->isPlaying());
  EXPECT_NEAR(level->volume, 0.4f, 0.02f);
  EXPECT_NEAR(hurry->volume, 0.5f, 0.02f);
  StepSeconds(3.0);  // 19 s used
  EXPECT_NEAR(hurry->pitch, 4.2f, 0.05f);
  EXPECT_NEAR(level->volume, 0.0f, 0.02f) << "after the fade the level music stays down";
  StepSeconds(1.2);
  EXPECT_EQ(timeOuts, 1);
  EXPECT_FLOAT_EQ(level->volume, 0.8f);
  EXPECT_FALSE(hurry->isPlaying());
  EXPECT_EQ(hurry->volume, 0);
  (void)mm;
}

}  // namespace
}  // namespace velmora::test
