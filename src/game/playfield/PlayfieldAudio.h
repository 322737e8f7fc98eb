#pragma once
// The playfield's sound effects, through the audio manager when one exists.
namespace velmora {

class PlayfieldAudio {
 public:
  static void TilePulled();
  static void StoneCollision();
  static void Explosion();
  static void Wrong();
};

}  // namespace velmora
