#pragma once
// The bonus diamond: hangs above the field, falls when released, and when touched while it falls
// earns one diamond and flies to the diamond display, where it docks.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;
class RigidBody;
class FlyToUI;

class FallingDiamond : public Component {
 public:
  static inline Event<> DiamondCatch;
  bool isFalling = true;
  Vec3 startPos{0, 18, -1};
  float rotateSpeed = 100;
  float minxcoord = 0;
  float maxxcoord = 5;
  Ref<RigidBody> rb;
  Ref<FlyToUI> fly;
  Quat originalRotation;
  Ref<GameObject> spotlight;

  static constexpr float lostBelowY = -10;

  void Release();
  void Dock();

  void Start() override;
  void Update() override;
  // Touching the diamond catches it, whether the pointer slides onto it or presses on it.
  void OnPointerEnter() override;
  void OnPointerDown() override;
  void OnDestroy() override;

 private:
  void Catch();
};

}  // namespace velmora
