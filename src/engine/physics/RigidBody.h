#pragma once
// A rigid body on a scene object. Its collision shape comes from the object's BoxCollider and
// SphereCollider components; without one it takes no part in the simulation. The settings below
// read and assign as plain fields: the physics world picks up changes before its next step and
// before any call on the body (AddForce, velocity(), ...), so a change followed by a call acts
// at once.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"

namespace velmora {

class PhysicsSystem;
struct PhysicsObject;

// Motion locks, in world axes.
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<std::uint32_t>(a) &
                                           static_cast<std::uint32_t>(RigidbodyConstraints::FreezeAll));
}
inline RigidbodyConstraints& operator|=(RigidbodyConstraints& a, RigidbodyConstraints b) { return a = a | b; }
inline RigidbodyConstraints& operator&=(RigidbodyConstraints& a, RigidbodyConstraints b) { return a = a & b; }
// True when every lock in `locks` is set in `set`.
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints locks) { return (set & locks) == locks; }

enum class ForceMode {
  Force,           // continuous, mass-dependent, for this step only
  Acceleration,    // continuous, ignores mass, for this step only
  Impulse,         // instant change of momentum
  VelocityChange,  // instant change of velocity, ignores mass
};

// Discrete never sweeps; the continuous modes turn on swept-sphere motion clamping for bodies
// that move more than about half their size in one step (the engine has one continuous scheme).
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

class RigidBody;
// Tells the body's physics record that a setting changed.
void NoteSettingChanged(RigidBody* body);

// One setting of a body: reads and assigns as its value. An assignment that changes it marks
// the body, so a step looks again at the settings of changed bodies only.
template <class T>
class BodySetting {
 public:
  BodySetting(RigidBody* body, T value) : body_(body), value_(value) {}
  BodySetting(const BodySetting&) = delete;
  BodySetting& operator=(const BodySetting& other) { return *this = other.value_; }
  BodySetting& operator=(T value) {
    if (!(value == value_)) {
      value_ = value;
      NoteSettingChanged(body_);
    }
    return *this;
  }
  BodySetting& operator|=(T v) { return *this = value_ | v; }
  BodySetting& operator&=(T v) { return *this = value_ & v; }
  operator T() const { return value_; }

 private:
  RigidBody* body_;
  T value_;
};

class RigidBody : public Component {
 public:
  using enum RigidbodyConstraints;

  BodySetting<float> mass{this, 1.0f};  // kg; values at or below 0 act as a very small mass
  BodySetting<float> drag{this, 0.0f};  // linear damping per second (0 = none)
  BodySetting<float> angularDrag{this, 0.05f};
  BodySetting<bool> useGravity{this, true};
  // Moved only by its transform or MovePosition; pushes dynamic bodies, is never pushed.
  BodySetting<bool> isKinematic{this, false};
  // Locking an axis also stops any motion along it; unlocking wakes the bodies it touches.
  BodySetting<RigidbodyConstraints> constraints{this, RigidbodyConstraints::None};
  BodySetting<CollisionDetectionMode> collisionDetectionMode{this, CollisionDetectionMode::Discrete};

  // Exactly zero while the body sleeps.
  Vec3 velocity() const;
  Vec3 angularVelocity() const;  // radians per second, world axes
  void SetVelocity(Vec3 v);
  void SetAngularVelocity(Vec3 w);
  // The body's pose in the physics world (the transform gets it after each step).
  Vec3 position() const;
  Quat rotation() const;

  // Each answers false (with a log line) when refused: while the physics world steps, or when
  // the body is not in the world (no collider, inactive object, no physics system).
  // Forces on a kinematic body are ignored (answering true). Impulses wake the bodies it touches.
  bool AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  bool AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  bool AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  bool AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
  bool AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  // Moves the body to p at the next step: a kinematic body sweeps there (pushing what it meets),
  // a dynamic one is placed there.
  bool MovePosition(Vec3 p);
  bool MoveRotation(Quat q);

  void WakeUp();
  void Sleep();
  // A body that is not in the world reads as sleeping.
  bool IsSleeping() const;
  // True while the body takes part in the simulation.
  bool InWorld() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  friend void NoteSettingChanged(RigidBody* body);
  PhysicsObject* object_ = nullptr;  // owned by the PhysicsSystem
};

}  // namespace velmora
