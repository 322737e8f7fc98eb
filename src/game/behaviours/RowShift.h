#pragma once
// Every few seconds shoves a random row of the field sideways, if the row is at rest. Each
// shoved tile has its sideways lock toggled and is pushed out of the field once it leaves it.
#include <vector>

#include "engine/Component.h"

namespace velmora {

class GameObject;
class RigidBody;

class RowShift : public Component {
 public:
  static inline float averageShiftDelaySec = 2;
  float nextShiftTime = 0;
  static constexpr float force = 200;
  // Squared speed above which a body counts as moving.
  static constexpr float speedThreshold = 0.1f;
  int width = 0;
  int height = 0;

  void Awake() override;
  void FixedUpdate() override;

 private:
  std::vector<GameObject*> hits_;
  std::vector<RigidBody*> bodies_;
};

}  // namespace velmora
