#pragma once
// How much the game moves: the player can ask for less in the settings. Shakes, spins, punches
// and bursts ask here how far to go; what the game counts and when it happens stay the same,
// only the look calms down.
namespace velmora {

class ParticleEffect;

class Motion {
 public:
  static constexpr const char* reduceMotionKey = "reduce_motion";  // int 0/1, default 0
  // What is left of a shake's amplitude, a spin's speed or a burst's particles when reduced.
  static constexpr float reducedShare = 0.25f;

  // Read from the preferences, kept until the store changes.
  static bool Reduced();
  // Stores the choice (the settings dialog flushes it).
  static void SetReduced(bool on);
  // 1, or reducedShare while reduced: the factor for shakes, spins and punches.
  static float Share();
  // Plays a burst at the strength the player chose; activates its object first.
  static void Play(ParticleEffect* fx);
};

}  // namespace velmora
