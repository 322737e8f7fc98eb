#pragma once
// A tile that blasts its neighbours, after a delay and in chains with other bombs.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace velmora {

class GameObject;

class Bomb : public Component {
 public:
  static inline Event<> Explosion;      // a bomb begins to explode
  static inline Event<> ChainReaction;  // once per bomb tile inside a blast, itself included

  bool isExploding = false;
  float explosionDelay = 0.2f;
  bool showSparks = true;
  Ref<GameObject> explosion;

  static constexpr float blastRadius = 1.4f;

  void Explode(float delay);
  Routine DelayedExplosion(float delay);

  void Start() override;

 private:
  bool OnScreen() const;
};

}  // namespace velmora
