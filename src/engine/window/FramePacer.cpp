#include "engine/window/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
std::chrono::steady_clock::duration Seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}
}  // namespace

void FramePacer::SetRefreshRate(int hz) { hz_ = hz > 0 ? hz : 60; }

FramePacer::Wait FramePacer::AfterFrame(Clock::time_point now, bool presented, bool vsynced, bool shows) {
  const double period = Period();
  if (!shows || !presented) {
    still_ = std::min(still_ + 1, kStillFrames);
  } else {
    still_ = 0;
  }
  if (!shows) still_ = kStillFrames;
  // One period after the last frame was due; one that came late by more than a period does not
  // make the next ones hurry.
  Clock::time_point next = presented && vsynced ? now : due_ + Seconds(period);
  if (next + Seconds(period) < now) next = now;
  due_ = next;
  if (!Idle()) return {next, next};
  // Whole periods, so that the frames after it fall where the display's would.
  const double periods = std::max(1.0, std::floor(kIdleSeconds / period));
  return {next, next + Seconds((periods - 1) * period)};
}

double FramePacer::Step(double measured) {
  const double period = Period();
  const double periods = std::round(measured / period);
  double step = measured;
  if (periods >= 1 && std::fabs(measured - periods * period) <= 0.15 * period) step = periods * period;
  carried_ += measured - step;
  if (std::fabs(carried_) >= period) {
    step += carried_;
    carried_ = 0;
  }
  return std::max(0.0, step);
}

}  // namespace velmora
