#pragma once
// A quiet nudge for a stuck player: after a while without any input during play, two matching
// neighbours breathe gently until the player touches anything or one of them goes. Only the
// drawn stones grow and shrink; their bodies stay as they are.
#include <utility>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;
class SpriteRenderer;

class HintPulse : public Component {
 public:
  float idleSeconds = 10;
  float period = 1.2f;     // seconds per breath
  float amplitude = 0.08f; // of the stone's size

  // What is shown now (tests): the two hinted tiles, or nulls.
  bool pulsing() const { return pulsing_; }
  GameObject* first() const { return tiles_[0].Get(); }
  GameObject* second() const { return tiles_[1].Get(); }

  void Update() override;
  void OnDestroy() override;

 private:
  static bool AnyInput();
  static bool Playable();
  bool Begin();
  void Stop();

  Ref<GameObject> tiles_[2];
  Ref<SpriteRenderer> sprites_[2];
  Vec2 sizes_[2];
  bool pulsing_ = false;
  float idle_ = 0, phase_ = 0;
  Vec2 lastPointer_{};
};

}  // namespace velmora
