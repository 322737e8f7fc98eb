#pragma once
// Bullet alone, stepping the bodies the engine stepped through the same events. A recorder on
// the engine's own physics world notes, at the start of every step, each body that code added,
// removed or changed since Bullet last left it (placement, velocity, forces, sleep, settings);
// a bare world of the engine's Bullet set-up replays exactly that, step by step, so the
// difference between the two is what the engine and the game cost on top of Bullet.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace velmora {

class PhysicsSystem;

namespace bench {

struct BodyState {
  btTransform pose, interpolation;
  btVector3 linearVelocity, angularVelocity, interpolationLinear, interpolationAngular;
  btVector3 linearFactor, angularFactor, invInertia, gravity, totalForce, totalTorque;
  btScalar invMass = 0, linearDamping = 0, angularDamping = 0, friction = 0, restitution = 0;
  btScalar ccdThreshold = 0, ccdRadius = 0, linearSleep = 0, angularSleep = 0, deactivationTime = 0;
  int activation = 0, collisionFlags = 0, bodyFlags = 0, group = 0, mask = 0;
};

struct ShapeDesc {
  enum Kind { Box, Sphere, Compound } kind = Box;
  btVector3 half{0, 0, 0};
  btScalar margin = 0, radius = 0;
  std::vector<std::pair<btTransform, ShapeDesc>> children;
};

class BulletTrace {
 public:
  struct Event {
    enum Kind { Add, Remove, Set } kind;
    int id;
    BodyState state;
    int shape = -1;  // into shapes, for Add
  };

  BulletTrace() = default;
  BulletTrace(const BulletTrace&) = delete;
  BulletTrace& operator=(const BulletTrace&) = delete;
  ~BulletTrace() { Detach(); }

  // Records every step of this physics system from now on; the first recorded step adds every
  // body as it stands.
  void Attach(PhysicsSystem& physics);
  void Detach();
  size_t Steps() const { return steps_.size(); }
  const std::vector<Event>& StepEvents(size_t i) const { return steps_[i]; }
  const ShapeDesc& Shape(int i) const { return shapes_[static_cast<size_t>(i)]; }

 private:
  static void PreTick(btDynamicsWorld* world, btScalar dt);
  static void PostTick(btDynamicsWorld* world, btScalar dt);

  btDiscreteDynamicsWorld* world_ = nullptr;
  std::vector<std::vector<Event>> steps_;
  std::vector<ShapeDesc> shapes_;
  std::unordered_map<int, BodyState> last_;  // as Bullet left each body after the last step
  std::vector<int> lastOrder_;
};

// A bare Bullet world with the engine's settings, holding the bodies of a trace.
class BareWorld {
 public:
  explicit BareWorld(const BulletTrace& trace);
  ~BareWorld();
  BareWorld(const BareWorld&) = delete;
  BareWorld& operator=(const BareWorld&) = delete;

  // Applies the events of the next recorded step and steps once; false when none is left.
  bool Step();
  // One more step with no events, as a field at rest has none.
  void StepAgain();
  size_t NextStep() const { return next_; }
  int AwakeCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  const BulletTrace& trace_;
  size_t next_ = 0;
};

}  // namespace bench
}  // namespace velmora
