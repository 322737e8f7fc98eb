#pragma once
// The physics backend: a Bullet world stepped once per physics tick. Each FixedStep
//   1. builds or rebuilds the bodies whose components, shapes, layers or settings changed,
//   2. moves into the world every body whose transform was changed by code (a teleport),
//   3. steps the world by exactly dt with one substep,
//   4. writes the poses of moving bodies back to their transforms,
//   5. delivers the contact starts of the step (OnCollisionEnter on every enabled component of
//      both objects, once per start of contact).
// Frames come at the display's rate, steps at 50 a second: while a frame is drawn, each body the
// last step moved is shown at the frame's moment between its poses before and after that step
// (position along the line, rotation along the sphere), and what hangs under it follows. A body
// spawned, reset or placed by code is shown where it was put, never on the way from its old
// place. Game code and the step itself read the physics poses all along.
// Game code talks to RigidBody, the colliders, HingeJoint and Physics; this class is for the
// engine (App installs it) and for tests and benchmarks that tune it.
#include <memory>

#include "engine/World.h"

namespace velmora {

class PhysicsSystem : public EngineSystem {
 public:
  // Sleep tuning, applied to every body. A body whose speed stays below the thresholds for the
  // deactivation time falls asleep with its island and reads exactly zero velocity.
  static constexpr float kLinearSleepThreshold = 0.8f;   // m/s
  static constexpr float kAngularSleepThreshold = 1.0f;  // rad/s
  static constexpr float kDeactivationTime = 0.5f;       // s
  // The linear threshold for a body under this gravity (units per second squared): under weak
  // gravity a body let go at rest stays slower than the usual threshold for longer than the
  // deactivation time and would fall asleep in mid-air, so it is lowered to what the body
  // reaches within half that time.
  static float LinearSleepThreshold(float gravity);
  // Bodies held by a hinge sleep only when nearly still, or a swinging chain would stop askew.
  static constexpr float kHingedLinearSleepThreshold = 0.05f;
  static constexpr float kHingedAngularSleepThreshold = 0.05f;

  PhysicsSystem();
  ~PhysicsSystem() override;

  // The installed system, or null.
  static PhysicsSystem* Current();

  void FixedStep(float dt) override;
  void BeforeDrawing() override;
  void AfterDrawing() override;
  // Off, drawing shows the physics poses as they stand (to measure what blending gives).
  void SetBlending(bool on);
  // True only inside the Bullet step itself; calls that change the world are refused then.
  bool Stepping() const;
  // Bodies currently in the world, static obstacles included.
  int ObjectCount() const;
  // Bodies awake (not sleeping), static obstacles excluded.
  int AwakeCount() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
