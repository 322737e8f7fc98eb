#pragma once
// Game time runs at timeScale (0 stops it, and with it physics ticks and routines on game time);
// unscaled time always runs.
namespace velmora {

class Time {
 public:
  static double time;               // game seconds since start
  static float deltaTime;           // game seconds of this frame; fixedDeltaTime in FixedUpdate
  static double unscaledTime;       // real (or headless fixed-step) seconds since start
  static float unscaledDeltaTime;
  static float timeScale;
  static constexpr float fixedDeltaTime = 0.02f;
  static long frameCount;
  // Game time at the current physics tick while ticks run.
  static double fixedTime;

  static void Reset();
  static void Advance(float unscaledDt);
};

}  // namespace velmora
