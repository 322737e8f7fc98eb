#pragma once
// Base of the collision shapes. A collider on an object with a RigidBody shapes that body; on an
// object without one it is a static obstacle (moving its transform moves it). Several colliders
// on one object form one compound shape. Sizes follow the object's world scale.
#include "engine/Component.h"
#include "engine/Math.h"

namespace velmora {

class PhysicsSystem;

class Collider : public Component {
 public:
  // Local offset of the shape from the object's origin (scaled with the object).
  Vec3 center{};
  // Other bodies pass through a trigger; touching one still counts as a contact start.
  bool isTrigger = false;

  // Call after changing size, radius, center or isTrigger at run time; the shape is rebuilt
  // before the next step or query. World-scale changes are noticed without it.
  void ShapeChanged();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  friend class PhysicsSystem;
};

}  // namespace velmora
