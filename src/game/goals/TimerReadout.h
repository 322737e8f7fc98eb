#pragma once
// The seconds left on the level clock, written under the hourglass: the hourglass shows how
// much of the time is gone, this how long is left ("1:05", "42"), in warm red for the last ten
// seconds. Written only when the shown second changes.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class Text;
class Timer;

class TimerReadout : public Component {
 public:
  Ref<Timer> timer;
  Ref<Text> text;
  float warnBelow = 10;  // seconds

  // "m:ss" from a minute up, plain seconds below; seconds are rounded up, so "0" only shows
  // when the time is out.
  static std::string Format(float secondsLeft);

  void Update() override;

 private:
  int shown_ = -1;
  bool started_ = false;
};

}  // namespace velmora
