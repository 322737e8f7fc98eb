#pragma once
// A rocket tile: once launched it flies straight along its local up axis, pushing the tiles in its
// path and launching the rockets it meets, and explodes as a bomb after a fixed time.
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace velmora {

class GameObject;
class RigidBody;

class Fireworks : public Component {
 public:
  Event<> Launched;  // per rocket, at every launch
  static constexpr float explosionDelay = 3;
  static constexpr float launchForce = 100;
  bool launched = false;
  Ref<RigidBody> rb;

  static constexpr int flightLayer = 9;

  void Launch();
  Routine DelayedExplosion();

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  std::vector<GameObject*> hits_;
  std::vector<Ref<GameObject>> probe_;
};

}  // namespace velmora
