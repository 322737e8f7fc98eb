#pragma once
#include "engine/physics/Collider.h"

namespace velmora {

// An axis-aligned box in the object's local frame.
class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  // full extents, local units
};

}  // namespace velmora
