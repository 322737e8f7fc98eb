/*
 * Records what changes in the engine's Bullet world between steps and replays it in a world of its
 * own. While attached, BulletTrace compares the bodies at the start of a step with the state saved
 * at the end of the last one and stores the differences as Add, Set and Remove events.
 * BareWorld::Step takes one step's events: bodies are inserted and removed before stepping, while
 * their states are applied from Bullet's pre-tick callback, the same point at which they were
 * captured. The trace must outlive the BareWorld, which keeps a reference to it and pointers to
 * its events.
 */
#include "BulletMirror.h"

#include <cmath>
#include <unordered_set>

#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsSystem.h"

namespace velmora::bench {

namespace {

BodyState Capture(const btRigidBody& b) {
  BodyState s;
  s.pose = b.getWorldTransform();
  s.interpolation = b.getInterpolationWorldTransform();
  s.linearVelocity = b.getLinearVelocity();
  s.angularVelocity = b.getAngularVelocity();
  s.interpolationLinear = b.getInterpolationLinearVelocity();
  s.interpolationAngular = b.getInterpolationAngularVelocity();
  s.linearFactor = b.getLinearFactor();
  s.angularFactor = b.getAngularFactor();
  s.invInertia = b.getInvInertiaDiagLocal();
  s.gravity = b.getGravity();
  s.totalForce = b.getTotalForce();
  s.totalTorque = b.getTotalTorque();
  s.invMass = b.getInvMass();
  s.linearDamping = b.getLinearDamping();
  s.angularDamping = b.getAngularDamping();
  s.friction = b.getFriction();
  s.restitution = b.getRestitution();
  s.ccdThreshold = b.getCcdMotionThreshold();
  s.ccdRadius = b.getCcdSweptSphereRadius();
  s.linearSleep = b.getLinearSleepingThreshold();
  s.angularSleep = b.getAngularSleepingThreshold();
  s.deactivationTime = b.getDeactivationTime();
  s.activation = b.getActivationState();
  s.collisionFlags = b.getCollisionFlags();
  s.bodyFlags = b.getFlags();
  // A body has no broadphase proxy until it is in a world; group and mask then stay 0.
  if (const btBroadphaseProxy* h = b.getBroadphaseHandle()) {
    s.group = h->m_collisionFilterGroup;
    s.mask = h->m_collisionFilterMask;
  }
  return s;
}

// Everything but the forces, which Bullet clears after a step and refills with gravity.
bool SameBody(const BodyState& a, const BodyState& b) {
  return a.pose == b.pose && a.interpolation == b.interpolation && a.linearVelocity == b.linearVelocity &&
         a.angularVelocity == b.angularVelocity && a.interpolationLinear == b.interpolationLinear &&
         a.interpolationAngular == b.interpolationAngular && a.linearFactor == b.linearFactor &&
         a.angularFactor == b.angularFactor && a.invInertia == b.invInertia && a.gravity == b.gravity &&
         a.invMass == b.invMass && a.linearDamping == b.linearDamping && a.angularDamping == b.angularDamping &&
         a.friction == b.friction && a.restitution == b.restitution && a.ccdThreshold == b.ccdThreshold &&
         a.ccdRadius == b.ccdRadius && a.linearSleep == b.linearSleep && a.angularSleep == b.angularSleep &&
         a.deactivationTime == b.deactivationTime && a.activation == b.activation &&
         a.collisionFlags == b.collisionFlags && a.bodyFlags == b.bodyFlags && a.group == b.group && a.mask == b.mask;
}

// The tolerance is on squared length, about 1e-5 near zero and growing with b: for a length of 10
// it is the root of 1e-10 * 101, about 1e-4.
bool Near(const btVector3& a, const btVector3& b) { return (a - b).length2() <= 1e-10f * (1 + b.length2()); }

// At the start of a step the forces hold gravity (for a body awake) and whatever code added.
bool OnlyGravity(const btRigidBody& b, const BodyState& s) {
  btVector3 g(0, 0, 0);
  // Bullet adds gravity as a force, mass times acceleration, and skips sleeping, static and
  // kinematic bodies, for which zero is expected. With invMass 0.5 and gravity -10 the expected
  // force is -20.
  if (b.isActive() && !b.isStaticOrKinematicObject() && s.invMass > 0) g = s.gravity * (1 / s.invMass) * s.linearFactor;
  return Near(s.totalForce, g) && s.totalTorque.length2() == 0;
}

// Recurses into compounds, keeping each child's local transform. A shape of another type comes
// back as the default description, a box with zero extents.
ShapeDesc Describe(const btCollisionShape* shape) {
  ShapeDesc d;
  if (auto* box = dynamic_cast<const btBoxShape*>(shape)) {
    d.kind = ShapeDesc::Box;
    d.half = box->getHalfExtentsWithoutMargin();
    d.margin = box->getMargin();
  } else if (auto* sphere = dynamic_cast<const btSphereShape*>(shape)) {
    d.kind = ShapeDesc::Sphere;
    d.radius = sphere->getRadius();
  } else if (auto* compound = dynamic_cast<const btCompoundShape*>(shape)) {
    d.kind = ShapeDesc::Compound;
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      d.children.emplace_back(compound->getChildTransform(i), Describe(compound->getChildShape(i)));
  }
  return d;
}

// Returns the outer shape and leaves the children in parts, because a btCompoundShape holds plain
// pointers and does not own them. Parts must therefore live as long as the result.
std::unique_ptr<btCollisionShape> Make(const ShapeDesc& d, std::vector<std::unique_ptr<btCollisionShape>>& parts) {
  switch (d.kind) {
    case ShapeDesc::Box: {
      // The constructor wants half extents with the margin included: 0.46 and a margin of 0.04 go
      // in as 0.5.
      auto box = std::make_unique<btBoxShape>(d.half + btVector3(d.margin, d.margin, d.margin));
      box->setMargin(d.margin);
      // Set after the margin, because setMargin recomputes these dimensions; writing the recorded
      // ones last avoids its rounding.
      box->setImplicitShapeDimensions(d.half);
      return box;
    }
    case ShapeDesc::Sphere: return std::make_unique<btSphereShape>(d.radius);
    case ShapeDesc::Compound: {
      auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(d.children.size()));
      for (auto& [t, child] : d.children) {
        // A nested compound pushes its own children first, so back() is the child just made.
        // Growing the vector moves the owners, not the shapes, and the pointers already handed out
        // stay valid.
        parts.push_back(Make(child, parts));
        compound->addChildShape(t, parts.back().get());
      }
      return compound;
    }
  }
  return nullptr;
}

// The order matters. Mass comes before gravity, which setGravity turns into a force using the
// mass, and before the collision flags, since setMassProps alters the static flag.
void Apply(btRigidBody& b, const BodyState& s) {
  b.setWorldTransform(s.pose);
  b.setInterpolationWorldTransform(s.interpolation);
  if (b.getInvMass() != s.invMass || !(b.getInvInertiaDiagLocal() == s.invInertia)) {
    // setMassProps takes plain mass and inertia, so the inverses are inverted back; zero stays
    // zero, Bullet's mark for an axis that cannot turn.
    btVector3 inertia(s.invInertia.x() ? 1 / s.invInertia.x() : 0, s.invInertia.y() ? 1 / s.invInertia.y() : 0,
                      s.invInertia.z() ? 1 / s.invInertia.z() : 0);
    b.setMassProps(s.invMass > 0 ? 1 / s.invMass : 0, inertia);
    // Inverting twice can round, so the recorded inverse is written over the result. The world
    // tensor is then rebuilt from it and the pose set above.
    b.setInvInertiaDiagLocal(s.invInertia);
    b.updateInertiaTensor();
  }
  b.setLinearFactor(s.linearFactor);
  b.setAngularFactor(s.angularFactor);
  b.setLinearVelocity(s.linearVelocity);
  b.setAngularVelocity(s.angularVelocity);
  b.setInterpolationLinearVelocity(s.interpolationLinear);
  b.setInterpolationAngularVelocity(s.interpolationAngular);
  b.setFlags(s.bodyFlags);
  b.setGravity(s.gravity);
  b.setDamping(s.linearDamping, s.angularDamping);
  b.setFriction(s.friction);
  b.setRestitution(s.restitution);
  b.setCcdMotionThreshold(s.ccdThreshold);
  b.setCcdSweptSphereRadius(s.ccdRadius);
  b.setSleepingThresholds(s.linearSleep, s.angularSleep);
  b.setCollisionFlags(s.collisionFlags);
  // The plain setter refuses to leave the states that disable deactivation or simulation; the
  // forced one does not.
  b.forceActivationState(s.activation);
  b.setDeactivationTime(s.deactivationTime);
  // Bullet has already added gravity when this runs inside a step. The recorded total includes it,
  // so the forces are replaced and not added to.
  b.clearForces();
  b.applyCentralForce(s.totalForce);
  b.applyTorque(s.totalTorque);
}
}  // namespace

// ---- recording ----

void BulletTrace::Attach(PhysicsSystem& physics) {
  // Drops the callbacks on an earlier world first, which would otherwise keep a pointer to this
  // trace.
  Detach();
  world_ = &physics.impl().world;
  // The callbacks are static, and find this object again through the world's user info.
  world_->setInternalTickCallback(PreTick, this, true);
  world_->setInternalTickCallback(PostTick, this, false);
}

void BulletTrace::Detach() {
  if (!world_) return;
  world_->setInternalTickCallback(nullptr, nullptr, true);
  world_->setInternalTickCallback(nullptr, nullptr, false);
  world_ = nullptr;
}

void BulletTrace::PreTick(btDynamicsWorld* world, btScalar) {
  auto* self = static_cast<BulletTrace*>(world->getWorldUserInfo());
  // A step gets an entry even when nothing changed, so indexes into steps_ match the steps Bullet
  // took.
  auto& events = self->steps_.emplace_back();
  std::unordered_set<int> seen;
  const btCollisionObjectArray& objects = world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btRigidBody* b = btRigidBody::upcast(objects[i]);
    if (!b) continue;
    // The user index is the body's identity in the whole trace, so it must be unique among the
    // bodies of the world.
    const int id = b->getUserIndex();
    seen.insert(id);
    BodyState s = Capture(*b);
    auto it = self->last_.find(id);
    if (it == self->last_.end()) {
      self->shapes_.push_back(Describe(b->getCollisionShape()));
      events.push_back({Event::Add, id, s, static_cast<int>(self->shapes_.size()) - 1});
    } else if (!SameBody(s, it->second) || !OnlyGravity(*b, s)) {
      events.push_back({Event::Set, id, s});
    }
  }
  // Walks the saved order and not the map, whose order is unspecified, so removals are replayed in
  // the order of the world's own list.
  for (int id : self->lastOrder_)
    if (!seen.count(id)) events.push_back({Event::Remove, id, {}});
}

void BulletTrace::PostTick(btDynamicsWorld* world, btScalar) {
  auto* self = static_cast<BulletTrace*>(world->getWorldUserInfo());
  // Rebuilt from scratch, so a removed body is reported once and then forgotten.
  self->last_.clear();
  self->lastOrder_.clear();
  const btCollisionObjectArray& objects = world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btRigidBody* b = btRigidBody::upcast(objects[i]);
    if (!b) continue;
    self->last_[b->getUserIndex()] = Capture(*b);
    self->lastOrder_.push_back(b->getUserIndex());
  }
}

// ---- replay ----

struct BareWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PhysicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Members are destroyed in reverse: the body goes before the shapes it points to.
  struct Body {
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    std::unique_ptr<btRigidBody> body;
  };
  std::unordered_map<int, Body> bodies;
  std::vector<const BulletTrace::Event*> sets;  // applied at the start of the step itself

  static void PreTick(btDynamicsWorld* w, btScalar) {
    auto* self = static_cast<Impl*>(w->getWorldUserInfo());
    for (const BulletTrace::Event* e : self->sets) {
      btRigidBody& b = *self->bodies[e->id].body;
      Apply(b, e->state);
      // Apply may have moved the body, and its broadphase box has to follow before collisions are
      // looked for in this step.
      self->world.updateSingleAabb(&b);
    }
    // Emptied so that StepAgain does not apply the same states a second time.
    self->sets.clear();
  }
};

BareWorld::BareWorld(const BulletTrace& trace) : impl_(std::make_unique<Impl>()), trace_(trace) {
  impl_->world.setGravity({0, 0, 0});  // every body brings its own
  impl_->world.setInternalTickCallback(Impl::PreTick, impl_.get(), true);
}

// The bodies map is declared after the world and so is destroyed first; taking the bodies out here
// keeps the world from holding pointers to freed ones.
BareWorld::~BareWorld() {
  for (auto& [id, b] : impl_->bodies) impl_->world.removeRigidBody(b.body.get());
}

bool BareWorld::Step() {
  if (next_ >= trace_.Steps()) return false;
  Impl& w = *impl_;
  for (const BulletTrace::Event& e : trace_.StepEvents(next_)) {
    switch (e.kind) {
      case BulletTrace::Event::Remove: {
        auto it = w.bodies.find(e.id);
        if (it == w.bodies.end()) break;
        w.world.removeRigidBody(it->second.body.get());
        w.bodies.erase(it);
        break;
      }
      case BulletTrace::Event::Add: {
        Impl::Body& b = w.bodies[e.id];
        b.shape = Make(trace_.Shape(e.shape), b.parts);
        // Starts with zero mass; Apply sets the recorded mass and inertia.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.shape.get());
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserIndex(e.id);
        // Applied before insertion so that the body enters with its real pose and flags, and
        // queued again below because addRigidBody can overwrite gravity with the world's, which is
        // zero.
        Apply(*b.body, e.state);
        w.world.addRigidBody(b.body.get(), e.state.group, e.state.mask);
        w.sets.push_back(&e);
        break;
      }
      case BulletTrace::Event::Set: {
        btRigidBody& b = *w.bodies[e.id].body;
        // A new filter, or a turn between moving and kinematic, takes the body out and back in.
        const btBroadphaseProxy* h = b.getBroadphaseHandle();
        const int kinds = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
        if (h->m_collisionFilterGroup != e.state.group || h->m_collisionFilterMask != e.state.mask ||
            (b.getCollisionFlags() & kinds) != (e.state.collisionFlags & kinds)) {
          w.world.removeRigidBody(&b);
          // Changed between removal and insertion, since addRigidBody treats static and kinematic
          // bodies differently.
          b.setCollisionFlags(e.state.collisionFlags);
          w.world.addRigidBody(&b, e.state.group, e.state.mask);
        }
        w.sets.push_back(&e);
        break;
      }
    }
  }
  // With zero as the maximum of substeps Bullet takes one step of exactly the given time, 0.02 s,
  // so one call matches one recorded step.
  w.world.stepSimulation(1.0f / 50.0f, 0, 1.0f / 50.0f);
  ++next_;
  return true;
}

// Leaves next_ alone, so the replay can still go on from the same event list.
void BareWorld::StepAgain() { impl_->world.stepSimulation(1.0f / 50.0f, 0, 1.0f / 50.0f); }

int BareWorld::AwakeCount() const {
  int n = 0;
  // Static and kinematic bodies are left out, whatever their activation state.
  for (auto& [id, b] : impl_->bodies) n += !b.body->isStaticOrKinematicObject() && b.body->isActive() ? 1 : 0;
  return n;
}

}  // namespace velmora::bench
