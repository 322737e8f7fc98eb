#pragma once
// A hinge between this object's RigidBody and a connected body, or a fixed point in the world
// when there is none. The pivot and axis are taken where the two bodies stand when the hinge is
// made (attached, or given a new connected body). The hinge ends with this component or with
// either body: a connected body that is destroyed leaves the hinge inert (it does not fall back
// to the world point) until SetConnectedBody is called again.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class RigidBody;
class PhysicsSystem;
struct PhysicsJoint;

class HingeJoint : public Component {
 public:
  Vec3 anchor{};         // pivot, in this object's local space
  Vec3 axis{1, 0, 0};    // hinge axis, in this object's local space
  bool useLimits = false;
  float minAngle = 0;    // degrees, with useLimits
  float maxAngle = 0;

  RigidBody* connectedBody() const { return connected_.Get(); }
  // Null hinges the body to the world point under the anchor. Answers false (logged) when
  // refused while the physics world steps.
  bool SetConnectedBody(RigidBody* body);
  // Call after changing anchor, axis or the limits at run time.
  void SettingsChanged();
  // True while the hinge acts on its bodies.
  bool Active() const;
  // Current angle about the axis, degrees (0 where it was made).
  float angle() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  Ref<RigidBody> connected_;
  bool hasConnected_ = false;  // set to a body (which may since have been destroyed)
  PhysicsJoint* joint_ = nullptr;  // owned by the PhysicsSystem
};

}  // namespace velmora
