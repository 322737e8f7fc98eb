#pragma once
// Watching a replay in a window: the recorded run at its recorded pace, the pointer drawn where
// it was (filled while pressed), and a bar naming the frame with the keys: Space pauses and goes
// on, Right steps one frame (pausing first), Escape or closing the window ends the playback.
namespace velmora::replay {

class Viewer {
 public:
  // Takes the window's own events and draws over the game; nothing happens without a window.
  static void Attach();
  // Paused and no step asked for: the app waits (Idle) instead of playing a frame.
  static bool Holding();
  // While holding: the window's events, the last picture again, a short wait.
  static void Idle();
  // After a played frame: waits so that the frames keep the recorded time.
  static void Pace(float dt);
  // The one watching ended the playback.
  static bool Ended();
};

}  // namespace velmora::replay
