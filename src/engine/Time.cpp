/*
 * Keeps a scaled and an unscaled clock, both moved by one Advance per frame.
 */
#include "engine/Time.h"

namespace velmora {
double Time::time = 0;
float Time::deltaTime = 0;
double Time::unscaledTime = 0;
float Time::unscaledDeltaTime = 0;
float Time::timeScale = 1;
long Time::frameCount = 0;
double Time::fixedTime = 0;

void Time::Reset() {
  time = 0;
  deltaTime = 0;
  unscaledTime = 0;
  unscaledDeltaTime = 0;
  timeScale = 1;
  frameCount = 0;
  fixedTime = 0;
}

void Time::Advance(float unscaledDt) {
  unscaledDeltaTime = unscaledDt;
  unscaledTime += unscaledDt;
  deltaTime = unscaledDt * (timeScale > 0 ? timeScale : 0);  // game time never runs backwards
  // With a step of 0.02 and timeScale 0.5, game time gains 0.01 while unscaled time gains 0.02.
  time += deltaTime;
  ++frameCount;
}
}  // namespace velmora
