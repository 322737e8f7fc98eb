#pragma once
// Moves an effect object toward a fixed point and removes it on arrival.
#include "engine/Component.h"
#include "engine/Math.h"

namespace velmora {

class LineBlast : public Component {
 public:
  Vec3 targetPosition;
  float speed = 2;
  Vec3 startPos;

  void Start() override;
  void Update() override;
};

}  // namespace velmora
