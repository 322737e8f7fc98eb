#pragma once
#include "engine/physics/Collider.h"

namespace velmora {

// A sphere; under non-uniform scale its radius follows the largest axis.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // local units
};

}  // namespace velmora
