#include "game/goals/TimerReadout.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "game/goals/Timer.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(TimerReadout);

std::string TimerReadout::Format(float secondsLeft) {
  const int s = std::isfinite(secondsLeft) && secondsLeft > 0 ? static_cast<int>(std::ceil(secondsLeft - 1e-4f)) : 0;
  if (s < 60) return std::to_string(s);
  const int r = s % 60;
  return std::to_string(s / 60) + (r < 10 ? ":0" : ":") + std::to_string(r);
}

void TimerReadout::Update() {
  Timer* t = timer.Get();
  Text* out = text.Get();
  if (!t || !out) return;
  if (t->running) started_ = true;
  // Before the clock first runs (the start pages) the level's whole time shows; once it has
  // run out, the nought.
  const float left = started_ || t->time > 0 ? t->RemainingTime() : t->totalTime;
  const int whole = static_cast<int>(std::ceil(std::max(0.0f, left) - 1e-4f));
  if (whole == shown_) return;
  shown_ = whole;
  out->text = t->totalTime > 0 || t->running ? Format(left) : "";
  out->color = left < warnBelow && t->running ? Color{1.0f, 0.45f, 0.35f, 1} : Color::White();
}

}  // namespace velmora
