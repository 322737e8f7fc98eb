#pragma once
// A quiet nudge for a stuck player: after a while without any input during play, two matching
// neighbours breathe gently until the player touches anything or one of them goes. Only the
// drawn stones grow and shrink; their bodies stay as they are. A player who asked for less
// motion gets a still halo behind the pair instead.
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
  float haloSize = 1.45f;
  Color haloTint{1, 1, 0.85f, 0.7f};

  // What is shown now (tests): the two hinted tiles, or nulls.
  bool pulsing() const { return pulsing_; }
  GameObject* first() const { return tiles_[0].Get(); }
  GameObject* second() const { return tiles_[1].Get(); }
  // The still halo behind hinted tile i (0 or 1), or null before it is first needed.
  const SpriteRenderer* halo(int i) const { return halos_[i].Get(); }

  void Update() override;
  void OnDestroy() override;

 private:
  static bool AnyInput();
  static bool Playable();
  bool Begin();
  void Stop();
  void ShowHalos(bool on);

  Ref<GameObject> tiles_[2];
  Ref<SpriteRenderer> sprites_[2];
  Ref<SpriteRenderer> halos_[2];
  Vec2 sizes_[2];
  bool pulsing_ = false;
  bool still_ = false;  // this hint shows halos, not a breath
  float idle_ = 0, phase_ = 0;
  Vec2 lastPointer_{};
};

}  // namespace velmora
