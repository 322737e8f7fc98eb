#pragma once
// Carries an object along an eased path to a world point or to an on-screen display found by
// name, tumbling on the way, and reports its arrival. Runs on unscaled time, so flights finish
// while the game is paused.
#include <string>

#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Event.h"
#include "engine/Math.h"

namespace velmora {

class FlyToUI : public Component {
 public:
  Event<> ReachedTarget;  // per object; every frame once the flight time is over
  bool destroyOnArrive = true;
  float duration = 1;
  float rotateSpeed = 3;
  Curve speedCurve = Curve::EaseInOut(0, 0, 1, 1);
  float zpos = 20;
  std::string targetObjectName;
  bool freeze = false;
  Vec3 target;
  Vec3 origin;
  Vec3 rotation;
  double started = 0;
  bool explicitSetTarget = false;

  void SetPosition();
  void SetTargetPosition(Vec3 worldPoint);
  void Unfreeze();

  void Start() override;
  void Update() override;
};

}  // namespace velmora
