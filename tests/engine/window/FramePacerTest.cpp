#include "engine/window/FramePacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace velmora::test {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::duration;

double Between(Clock::time_point a, Clock::time_point b) { return duration<double>(b - a).count(); }
Clock::time_point After(Clock::time_point t, double s) {
  return t + std::chrono::duration_cast<Clock::duration>(duration<double>(s));
}

TEST(FramePacer, FramesComeAtTheDisplaysRateWithOrWithoutVsync) {
  struct Case {
    int hz;
    double period;
  };
  for (const Case c : {Case{60, 1 / 60.0}, Case{75, 1 / 75.0}, Case{144, 1 / 144.0}, Case{0, 1 / 60.0}, Case{-1, 1 / 60.0}}) {
    SCOPED_TRACE(c.hz);
    FramePacer pacer;
    pacer.SetRefreshRate(c.hz);
    EXPECT_DOUBLE_EQ(pacer.Period(), c.period);
    const Clock::time_point start = Clock::now();
    // Without vsync each frame is due one period after the one before, however long it drew.
    FramePacer::Wait w = pacer.AfterFrame(start, true, false, true);
    EXPECT_EQ(w.earliest, start) << "the first frame waits for nothing";
    for (double drew : {0.2, 0.5, 0.9}) {
      const Clock::time_point due = w.earliest;
      w = pacer.AfterFrame(After(due, drew * c.period), true, false, true);
      EXPECT_NEAR(Between(due, w.earliest), c.period, 1e-6);
      EXPECT_EQ(w.latest, w.earliest) << "changing frames are not idle";
    }
    // A frame late by more than a period does not make the next ones hurry.
    const Clock::time_point late = After(w.earliest, 3 * c.period);
    w = pacer.AfterFrame(late, true, false, true);
    EXPECT_EQ(w.earliest, late);
    // With vsync, presenting waited for the display already.
    const Clock::time_point now = After(late, 0.001);
    w = pacer.AfterFrame(now, true, true, true);
    EXPECT_EQ(w.earliest, now);
  }
}

TEST(FramePacer, UnchangedFramesSlowDownAndAChangedOneBringsTheRateBack) {
  FramePacer pacer;
  pacer.SetRefreshRate(60);
  Clock::time_point now = Clock::now();
  FramePacer::Wait w = pacer.AfterFrame(now, true, true, true);
  // Unchanged frames present nothing, so even with vsync the pacer waits a period for them.
  for (int i = 1; i < FramePacer::kStillFrames; ++i) {
    now = w.earliest;
    w = pacer.AfterFrame(now, false, true, true);
    EXPECT_NEAR(Between(now, w.earliest), 1 / 60.0, 1e-6) << "frame " << i;
    EXPECT_EQ(w.latest, w.earliest) << "frame " << i;
  }
  now = w.earliest;
  w = pacer.AfterFrame(now, false, true, true);
  EXPECT_TRUE(pacer.Idle());
  // Idle: never before the display's next frame, at the latest after about 85 ms, in whole periods.
  EXPECT_NEAR(Between(now, w.earliest), 1 / 60.0, 1e-6);
  EXPECT_NEAR(Between(now, w.latest), 5 / 60.0, 1e-6);
  EXPECT_LT(Between(now, w.latest), 0.1) << "shorter than the longest frame the game counts whole";
  now = w.latest;
  w = pacer.AfterFrame(now, true, true, true);
  EXPECT_FALSE(pacer.Idle());
  EXPECT_EQ(w.latest, w.earliest);
  // A window that does not show idles from its first frame hidden.
  pacer.AfterFrame(After(now, 0.01), true, false, false);
  EXPECT_TRUE(pacer.Idle());
}

TEST(FramePacer, AFrameStandsForWholeDisplayPeriodsAndTheRestIsGivenBack) {
  FramePacer pacer;
  pacer.SetRefreshRate(60);
  const double p = 1 / 60.0;
  struct Case {
    double measured, step;
  };
  // Jitter round one or two periods is taken out; a frame far from any whole number stays as it was.
  for (const Case c : {Case{0.0164, p}, Case{0.0170, p}, Case{0.0335, 2 * p}, Case{0.025, 0.025}, Case{0.004, 0.004}}) {
    SCOPED_TRACE(c.measured);
    FramePacer fresh;
    fresh.SetRefreshRate(60);
    EXPECT_NEAR(fresh.Step(c.measured), c.step, 1e-9);
  }
  // Over many frames of a clock that runs a little slow, game time keeps up with it.
  double measured = 0, stepped = 0;
  std::vector<double> steps;
  for (int i = 0; i < 600; ++i) {
    const double m = p * 1.01;
    measured += m;
    steps.push_back(pacer.Step(m));
    stepped += steps.back();
  }
  EXPECT_NEAR(stepped, measured, p);
  int even = 0;
  for (double s : steps) even += s == p ? 1 : 0;
  EXPECT_GT(even, 590) << "nearly every frame one whole period";
}

}  // namespace
}  // namespace velmora::test
