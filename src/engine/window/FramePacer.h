#pragma once
// When a window's next frame is due, and how much time a frame stands for. Frames come at the
// rate of the display the window is on: with vsync presenting waits for the display, without it
// the pacer does. Once frames have come out unchanged for a while, or while the window does not
// show, they slow to a dozen a second (the game still runs, nothing is drawn); the window wakes
// for any event at once, and the first changed frame brings the display's rate back.
#include <chrono>

namespace velmora {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  // Unchanged frames in a row before frames slow down.
  static constexpr int kStillFrames = 10;
  // About 12 frames a second while nothing changes: short of the longest frame the game takes
  // whole (0.1 s), so no game time is lost.
  static constexpr double kIdleSeconds = 0.085;

  // The display's refresh rate; 0 or less when unknown (taken as 60).
  void SetRefreshRate(int hz);
  int RefreshRate() const { return hz_; }
  double Period() const { return 1.0 / hz_; }

  // After a frame ended at `now`: whether it presented a new picture (vsynced: presenting
  // waited for the display), and whether the window shows. Answers when the next frame may
  // start and when it must: in between, an event starts it (idle frames only; a frame never
  // comes sooner than the display's next, however many events arrive).
  struct Wait {
    Clock::time_point earliest, latest;
  };
  Wait AfterFrame(Clock::time_point now, bool presented, bool vsynced, bool shows);

  // The game time of a frame that took `measured` seconds: a whole number of display periods
  // when it is that within the measuring's jitter, so that motion advances evenly; what that
  // leaves out is carried and given back once it reaches a period.
  double Step(double measured);

  bool Idle() const { return still_ >= kStillFrames; }

 private:
  int hz_ = 60;
  int still_ = 0;
  Clock::time_point due_{};
  double carried_ = 0;
};

}  // namespace velmora
