// The Bullet world behind the physics components.
//   1. Records
//   2. Building bodies and shapes
//   3. Settings, teleports and waking
//   4. Hinges
//   5. The step: sync, simulate, write back, contacts
//   6. Queries and world settings
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SortedInsert.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletStorage.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/ShapeOverlap.h"
#include "engine/physics/SphereCollider.h"
#include "engine/replay/Session.h"

namespace velmora {

namespace {
PhysicsSystem* gCurrent = nullptr;
[[maybe_unused]] const bool gBulletStorage = UseSceneStorageForBullet();

constexpr float kMinMass = 1e-4f;
// Reaches bodies resting on or against a box (Bullet's own boxes are padded by its 0.02 contact
// threshold), not those of a column 1.05 apart.
constexpr float kWakeMargin = 0.02f;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Bullet damps by (1 - d)^dt; drag here means v /= 1 + drag * dt each 0.02 s tick.
float DampingFor(float drag) {
  if (drag <= 0) return 0;
  constexpr float dt = 0.02f;
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

}  // namespace

float PhysicsSystem::LinearSleepThreshold(float gravity) {
  return gravity > 0 ? std::min(kLinearSleepThreshold, gravity * kDeactivationTime * 0.5f) : kLinearSleepThreshold;
}

namespace {

btVector3 LinearFactor(RigidbodyConstraints c) {
  using enum RigidbodyConstraints;
  return {HasAll(c, FreezePositionX) ? 0.0f : 1.0f, HasAll(c, FreezePositionY) ? 0.0f : 1.0f,
          HasAll(c, FreezePositionZ) ? 0.0f : 1.0f};
}
btVector3 AngularFactor(RigidbodyConstraints c) {
  using enum RigidbodyConstraints;
  return {HasAll(c, FreezeRotationX) ? 0.0f : 1.0f, HasAll(c, FreezeRotationY) ? 0.0f : 1.0f,
          HasAll(c, FreezeRotationZ) ? 0.0f : 1.0f};
}

int LayerOf(const GameObject* g) { return g->layer >= 0 && g->layer < Physics::LayerCount ? g->layer : 0; }

std::unique_ptr<btCollisionShape> ShapeFor(const ShapePart& p) {
  if (p.kind == ShapePart::Box) {
    auto box = std::make_unique<btBoxShape>(ToBt(p.half));
    // Bullet keeps the margin inside the box; tiny boxes need a smaller one.
    float minHalf = std::min({p.half.x, p.half.y, p.half.z});
    float margin = std::clamp(minHalf * 0.2f, 0.001f, 0.04f);
    box->setMargin(margin);
    box->setImplicitShapeDimensions(ToBt(p.half) - btVector3(margin, margin, margin));
    return box;
  }
  return std::make_unique<btSphereShape>(p.radius);
}

float MinHalfSize(const PhysicsObject& o) {
  float m = 1e9f;
  for (auto& p : o.parts)
    m = std::min(m, p.kind == ShapePart::Box ? std::min({p.half.x, p.half.y, p.half.z}) : p.radius);
  return m == 1e9f ? 0.5f : m;
}

// Whether the body can neither move along axis k nor turn in a way that widens it along k.
bool HeldOnAxis(const btRigidBody* r, int k) {
  return r->getLinearFactor()[k] == 0 && r->getAngularFactor()[(k + 1) % 3] == 0 &&
         r->getAngularFactor()[(k + 2) % 3] == 0;
}

// Two bodies held on an axis whose boxes are apart along it can never touch.
bool ApartForGood(const btCollisionObject* a, const btCollisionObject* b, const btBroadphaseProxy* p0,
                  const btBroadphaseProxy* p1) {
  const btRigidBody* ra = btRigidBody::upcast(a);
  const btRigidBody* rb = btRigidBody::upcast(b);
  if (!ra || !rb) return false;
  for (int k = 0; k < 3; ++k) {
    if (!HeldOnAxis(ra, k) || !HeldOnAxis(rb, k)) continue;
    if (p0->m_aabbMax[k] < p1->m_aabbMin[k] || p1->m_aabbMax[k] < p0->m_aabbMin[k]) return true;
  }
  return false;
}
}  // namespace

bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
  if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
  // Bullet joins every broadphase pair into one island that sleeps and wakes as a whole: tiles of
  // neighbouring columns, close but never touching, would keep the whole field awake while any
  // column moves. Such pairs have no contacts, so leaving them out changes only who sleeps.
  return !ApartForGood(a, b, p0, p1);
}

// ---------------------------------------------------------------------------------------------
// 1. Records

PhysicsWorld::PhysicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                           btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
  getPairCache()->setOverlapFilterCallback(&filter_);
  // Sleeping bodies keep their boxes; moving ones are refreshed where they move.
  setForceUpdateAllAabbs(false);
  // A tile landing fast sinks a little into the one below. Push it out within a few ticks, and
  // only through the split (position) impulse: velocity-based recovery makes it bob, and it
  // would read zero velocity while still sunk in.
  getSolverInfo().m_erp2 = 0.8f;
  getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
  gDeactivationTime = PhysicsSystem::kDeactivationTime;
}

PhysicsSystem::Impl::Impl() {
  for (auto& m : layerMasks) m = Physics::AllLayers;
  world.setGravity(ToBt(gravity));
}

PhysicsSystem::Impl::~Impl() {
  for (auto& j : joints) {
    DropConstraint(*j);
    if (j->comp) j->comp->joint_ = nullptr;
  }
  for (auto& o : objects) {
    o->joints.clear();
    DropBody(*o, false);
    if (o->body) o->body->object_ = nullptr;
  }
}

bool PhysicsSystem::Impl::Refused(const char* what) const {
  if (!stepping) return false;
  Log::Warning(std::string("Physics: ") + what + " refused while the physics world steps");
  return true;
}

PhysicsObject* PhysicsSystem::Impl::RecordFor(GameObject* g, bool create) {
  auto it = byObject.find(g);
  if (it != byObject.end()) return it->second;
  if (!create) return nullptr;
  std::unique_ptr<PhysicsObject> o;
  if (spareRecords.empty()) {
    o = std::make_unique<PhysicsObject>();
  } else {
    o = std::move(spareRecords.back());
    spareRecords.pop_back();
  }
  o->go = g;
  o->id = nextId++;
  PhysicsObject* raw = o.get();
  objects.push_back(std::move(o));
  byObject[g] = raw;
  return raw;
}

void PhysicsSystem::Impl::ReleaseIfEmpty(PhysicsObject* o) {
  if (o->body || !o->colliders.empty()) return;
  DropBody(*o, true);
  if (o->blendSlot < blends.size() && blends[o->blendSlot].o == o) blends[o->blendSlot].o = nullptr;
  byObject.erase(o->go);
  auto at = std::lower_bound(objects.begin(), objects.end(), o->id, [](auto& p, std::uint32_t v) { return p->id < v; });
  std::unique_ptr<PhysicsObject> gone = std::move(*at);
  objects.erase(at);
  // Under the sanitizers a record is freed, so a pointer kept past its object is caught.
  if (!SceneStorageReuses()) return;
  PhysicsObject fresh;
  fresh.colliders.swap(gone->colliders);
  fresh.parts.swap(gone->parts);
  fresh.children.swap(gone->children);
  fresh.joints.swap(gone->joints);
  fresh.colliders.clear();
  fresh.parts.clear();
  fresh.children.clear();
  fresh.joints.clear();
  *gone = std::move(fresh);
  spareRecords.push_back(std::move(gone));
}

void PhysicsSystem::Impl::MarkDirty(PhysicsObject& o) {
  dirty = true;
  if (o.dirty) return;
  o.dirty = true;
  // Ids grow with creation, so the newest goes at the end.
  InsertSorted(dirtyIds, o.id, std::less<>());
}

PhysicsObject* PhysicsSystem::Impl::ById(std::uint32_t id) const {
  auto it = std::lower_bound(objects.begin(), objects.end(), id, [](auto& p, std::uint32_t v) { return p->id < v; });
  return it != objects.end() && (*it)->id == id ? it->get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// 2. Building bodies and shapes

void PhysicsSystem::Impl::DropBody(PhysicsObject& o, bool wake) {
  if (!o.bt) return;
  while (!o.joints.empty()) {
    PhysicsJoint* j = o.joints.back();
    DropConstraint(*j);
    j->dirty = true;
    dirty = true;
  }
  if (o.inWorld) {
    if (wake) WakeAround(o);
    world.removeRigidBody(o.bt.get());
    o.inWorld = false;
  }
  o.bt.reset();
  o.shape.reset();
  o.children.clear();
}

void PhysicsSystem::Impl::BuildParts(PhysicsObject& o, Vec3 scale) {
  o.parts.clear();
  Vec3 s = Abs(scale);
  float maxScale = std::max({s.x, s.y, s.z});
  for (Collider* c : o.colliders) {
    ShapePart p;
    p.collider = c;
    p.center = Vec3::Scale(c->center, scale);
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      p.kind = ShapePart::Box;
      p.half = Vec3::Scale(Abs(box->size), s) * 0.5f;
      if (p.half.x <= 0 || p.half.y <= 0 || p.half.z <= 0) continue;
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
      p.kind = ShapePart::Sphere;
      p.radius = std::fabs(sphere->radius) * maxScale;
      if (p.radius <= 0) continue;
    } else {
      continue;
    }
    o.parts.push_back(p);
  }
}

void PhysicsSystem::Impl::Build(PhysicsObject& o) {
  o.dirty = false;
  btVector3 keepLin(0, 0, 0), keepAng(0, 0, 0);
  bool keep = o.bt && !o.bt->isStaticOrKinematicObject();
  if (keep) {
    keepLin = o.bt->getLinearVelocity();
    keepAng = o.bt->getAngularVelocity();
  }
  DropBody(o, true);
  Transform& t = o.go->transform();
  Vec3 scale = t.LossyScale();
  BuildParts(o, scale);
  o.scale = scale;
  o.version = t.Version();
  if (o.parts.empty()) return;

  bool trigger = false;
  for (auto& p : o.parts) trigger = trigger || p.collider->isTrigger;
  if (o.parts.size() == 1 && o.parts[0].center == Vec3::Zero()) {
    o.shape = ShapeFor(o.parts[0]);
  } else {
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(o.parts.size()));
    for (auto& p : o.parts) {
      o.children.push_back(ShapeFor(p));
      compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(p.center)), o.children.back().get());
    }
    o.shape = std::move(compound);
  }

  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, o.shape.get());
  info.m_friction = 0.5f;
  info.m_restitution = 0;
  info.m_linearSleepingThreshold = kLinearSleepThreshold;
  info.m_angularSleepingThreshold = kAngularSleepThreshold;
  o.bt = std::make_unique<btRigidBody>(info);
  btRigidBody& r = *o.bt;
  r.setUserPointer(&o);
  r.setUserIndex(static_cast<int>(o.id));
  btTransform pose(ToBt(t.Rotation().Normalized()), ToBt(t.Position()));
  r.setWorldTransform(pose);
  r.setInterpolationWorldTransform(pose);
  if (trigger) r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // Gravity is per body, so useGravity and world changes are ours to apply.
  r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  r.setGravity(btVector3(0, 0, 0));
  o.layer = LayerOf(o.go);
  o.settingsApplied = false;
  if (o.body) {
    ApplySettings(o, false);
    if (keep && !o.body->isKinematic) {
      r.setLinearVelocity(keepLin * r.getLinearFactor());
      r.setAngularVelocity(keepAng * r.getAngularFactor());
    }
  }
  AddToWorld(o);
  WakeAround(o);
  MarkJointsOf(o);
}

void PhysicsSystem::Impl::AddToWorld(PhysicsObject& o) {
  world.addRigidBody(o.bt.get(), static_cast<int>(1u << o.layer), static_cast<int>(layerMasks[o.layer]));
  o.inWorld = true;
  if (!o.bt->isStaticObject()) o.bt->activate(true);
  world.updateSingleAabb(o.bt.get());
}

void PhysicsSystem::Impl::Readd(PhysicsObject& o) {
  world.removeRigidBody(o.bt.get());
  o.layer = LayerOf(o.go);
  AddToWorld(o);
}

void PhysicsSystem::Impl::MarkJointsOf(PhysicsObject& o) {
  for (auto& j : joints) {
    if (!j->comp || j->constraint) continue;
    RigidBody* own = j->comp->GetComponent<RigidBody>();
    RigidBody* other = j->comp->connected_.Get();
    if ((own && own->object_ == &o) || (other && other->object_ == &o)) {
      j->dirty = true;
      dirty = true;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// 3. Settings, teleports and waking

void PhysicsSystem::Impl::ApplySettings(PhysicsObject& o, bool inWorld) {
  RigidBody& b = *o.body;
  btRigidBody& r = *o.bt;
  PhysicsObject::Applied& ap = o.applied;
  const bool first = !o.settingsApplied;
  o.settingsApplied = true;
  o.settingsChanged = false;
  if (first || b.isKinematic != ap.isKinematic || b.mass != ap.mass) {
    const bool kinematicChanged = !first && b.isKinematic != ap.isKinematic;
    if (kinematicChanged && inWorld) {
      WakeAround(o);
      world.removeRigidBody(&r);
      o.inWorld = false;
    }
    int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.isKinematic) {
      r.setMassProps(0, btVector3(0, 0, 0));
      r.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      r.setLinearVelocity(btVector3(0, 0, 0));
      r.setAngularVelocity(btVector3(0, 0, 0));
    } else {
      float m = std::max<float>(b.mass, kMinMass);
      btVector3 inertia(0, 0, 0);
      o.shape->calculateLocalInertia(m, inertia);
      r.setMassProps(m, inertia);
      r.setCollisionFlags(flags);
    }
    r.updateInertiaTensor();
    ap.isKinematic = b.isKinematic;
    ap.mass = b.mass;
    if (kinematicChanged && inWorld) {
      AddToWorld(o);
      WakeAround(o);
    }
  }
  if (first || b.drag != ap.drag || b.angularDrag != ap.angularDrag) {
    r.setDamping(DampingFor(b.drag), DampingFor(b.angularDrag));
    ap.drag = b.drag;
    ap.angularDrag = b.angularDrag;
  }
  if (first || b.useGravity != ap.useGravity || o.gravityStamp != gravityStamp) {
    r.setGravity(b.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    if (!first && !b.isKinematic) r.activate(true);
    ap.useGravity = b.useGravity;
    if (o.joints.empty()) r.setSleepingThresholds(LinearSleepThresholdOf(o), kAngularSleepThreshold);
    o.gravityStamp = gravityStamp;
  }
  if (first || b.constraints != ap.constraints) {
    btVector3 lf = LinearFactor(b.constraints), af = AngularFactor(b.constraints);
    r.setLinearFactor(lf);
    r.setAngularFactor(af);
    // A lock stops the motion along its axis, not just further pushes.
    r.setLinearVelocity(r.getLinearVelocity() * lf);
    r.setAngularVelocity(r.getAngularVelocity() * af);
    bool unlocked = !first && (ap.constraints & ~b.constraints) != RigidbodyConstraints::None;
    ap.constraints = b.constraints;
    if (unlocked && inWorld && !b.isKinematic) {
      r.activate(true);
      WakeAround(o);
    }
  }
  if (first || b.collisionDetectionMode != ap.ccd) {
    if (b.collisionDetectionMode == CollisionDetectionMode::Discrete) {
      r.setCcdMotionThreshold(0);
      r.setCcdSweptSphereRadius(0);
    } else {
      float h = MinHalfSize(o);
      r.setCcdMotionThreshold(h);
      r.setCcdSweptSphereRadius(h * 0.8f);
    }
    ap.ccd = b.collisionDetectionMode;
  }
}

void PhysicsSystem::Impl::ApplyChangedSettings(PhysicsObject& o) {
  if (o.body && (o.settingsChanged || o.gravityStamp != gravityStamp)) ApplySettings(o, true);
}

bool PhysicsSystem::Impl::Ready(PhysicsObject* o) {
  if (!o) return false;
  if (o->dirty) Build(*o);
  if (!o->bt || !o->inWorld) return false;
  ApplyChangedSettings(*o);
  return o->inWorld;
}

namespace {
struct WakeCallback : btBroadphaseAabbCallback {
  const btCollisionObject* self = nullptr;
  btVector3 min, max;
  bool process(const btBroadphaseProxy* proxy) override {
    // The broadphase answers by its padded boxes; only bodies whose own box reaches ours count.
    if (!TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, min, max)) return true;
    auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (co != self && !co->isStaticOrKinematicObject()) co->activate(true);
    return true;
  }
};
}  // namespace

// Bullet does not wake the bodies that a vanished, moved or flung body was holding up: those
// touching it, never the neighbours of the next column.
void PhysicsSystem::Impl::WakeAround(PhysicsObject& o) {
  if (!o.bt || !o.inWorld) return;
  btVector3 mn, mx;
  o.bt->getCollisionShape()->getAabb(o.bt->getWorldTransform(), mn, mx);
  btVector3 m(kWakeMargin, kWakeMargin, kWakeMargin);
  WakeCallback cb;
  cb.self = o.bt.get();
  cb.min = mn - m;
  cb.max = mx + m;
  broadphase.aabbTest(cb.min, cb.max, cb);
}

void PhysicsSystem::Impl::Teleport(PhysicsObject& o, Vec3 p, Quat q, bool sweep) {
  WakeAround(o);
  btTransform pose(ToBt(q.Normalized()), ToBt(p));
  o.bt->setWorldTransform(pose);
  // Kept, the old pose lets Bullet give a kinematic body the velocity of the sweep.
  if (!sweep) o.bt->setInterpolationWorldTransform(pose);
  if (!o.bt->isStaticObject()) o.bt->activate(true);
  world.updateSingleAabb(o.bt.get());
  WakeAround(o);
}

void PhysicsSystem::Impl::Sync(PhysicsObject& o) {
  if (o.dirty) Build(o);
  if (!o.bt || !o.inWorld) return;
  if (LayerOf(o.go) != o.layer) Readd(o);
  ApplyChangedSettings(o);
  Transform& t = o.go->transform();
  if (t.Version() != o.version) {
    if (!(t.LossyScale() == o.scale)) {
      Build(o);
      if (!o.bt) return;
    } else {
      Teleport(o, t.Position(), t.Rotation(), false);
    }
    o.version = t.Version();
  }
  if (o.hasMove || o.hasTurn) {
    const btTransform& cur = o.bt->getWorldTransform();
    Vec3 p = o.hasMove ? o.movePosition : FromBt(cur.getOrigin());
    Quat q = o.hasTurn ? o.moveRotation : FromBt(cur.getRotation());
    const bool sweep = o.body && o.body->isKinematic;
    if (sweep) {
      // A kinematic move is motion over the step, shown on its way; a dynamic body is placed.
      o.fromPosition = FromBt(cur.getOrigin());
      o.fromRotation = FromBt(cur.getRotation());
      o.swept = true;
    }
    Teleport(o, p, q, sweep);
    o.hasMove = o.hasTurn = false;
    o.moved = true;
  }
}

void PhysicsSystem::Impl::Flush() {
  if (changedLayers) {
    // Only bodies on a layer whose table changed meet other bodies differently.
    const std::uint32_t changed = std::exchange(changedLayers, 0u);
    for (auto& o : objects)
      if (o->bt && o->inWorld && (changed >> o->layer & 1u)) Readd(*o);
  }
  if (!dirty) return;
  dirty = false;
  // In creation order, as a walk over every object would; building may mark more.
  while (!dirtyIds.empty()) {
    building.swap(dirtyIds);
    for (std::uint32_t id : building)
      if (PhysicsObject* o = ById(id); o && o->dirty) Build(*o);
    building.clear();
  }
  for (size_t i = 0; i < joints.size(); ++i)
    if (joints[i]->dirty) BuildJoint(*joints[i]);
}

void PhysicsSystem::Impl::SyncAll() {
  Flush();
  for (size_t i = 0; i < objects.size(); ++i) Sync(*objects[i]);
  Flush();
}

// ---------------------------------------------------------------------------------------------
// 4. Hinges

void PhysicsSystem::Impl::DropConstraint(PhysicsJoint& j) {
  if (!j.constraint) return;
  world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  for (PhysicsObject* o : {j.a, j.b}) {
    if (!o) continue;
    std::erase(o->joints, &j);
    if (o->joints.empty() && o->bt) o->bt->setSleepingThresholds(LinearSleepThresholdOf(*o), kAngularSleepThreshold);
  }
  j.a = j.b = nullptr;
}

PhysicsJoint* PhysicsSystem::Impl::JointFor(HingeJoint* h) {
  for (auto& j : joints)
    if (j->comp == h) return j.get();
  return nullptr;
}

void PhysicsSystem::Impl::BuildJoint(PhysicsJoint& j) {
  j.dirty = false;
  DropConstraint(j);
  HingeJoint* h = j.comp;
  if (!h) return;
  RigidBody* own = h->GetComponent<RigidBody>();
  PhysicsObject* a = own ? own->object_ : nullptr;
  if (!Ready(a) || !a->body) return;
  PhysicsObject* b = nullptr;
  if (h->hasConnected_) {
    RigidBody* other = h->connected_.Get();
    // A destroyed connected body leaves the hinge inert rather than pinned to the world.
    if (!other) return;
    b = other->object_;
    if (!Ready(b) || b == a) return;
  }
  Transform& t = h->transform();
  btVector3 pivotA = ToBt(Vec3::Scale(h->anchor, t.LossyScale()));
  Vec3 axis = h->axis.Normalized();
  btVector3 axisA = ToBt(axis == Vec3::Zero() ? Vec3::Right() : axis);
  if (b) {
    const btTransform& ta = a->bt->getWorldTransform();
    const btTransform& tb = b->bt->getWorldTransform();
    btVector3 worldPivot = ta * pivotA;
    btVector3 worldAxis = ta.getBasis() * axisA;
    btVector3 pivotB = tb.inverse() * worldPivot;
    btVector3 axisB = tb.getBasis().transpose() * worldAxis;
    j.constraint = std::make_unique<btHingeConstraint>(*a->bt, *b->bt, pivotA, pivotB, axisA, axisB);
  } else {
    j.constraint = std::make_unique<btHingeConstraint>(*a->bt, pivotA, axisA);
  }
  j.restAngle = j.constraint->getHingeAngle();
  if (h->useLimits)
    j.constraint->setLimit(j.restAngle + h->minAngle * Mathf::Deg2Rad, j.restAngle + h->maxAngle * Mathf::Deg2Rad);
  world.addConstraint(j.constraint.get(), true);
  j.a = a;
  j.b = b;
  for (PhysicsObject* o : {a, b}) {
    if (!o) continue;
    o->joints.push_back(&j);
    o->bt->setSleepingThresholds(kHingedLinearSleepThreshold, kHingedAngularSleepThreshold);
    if (!o->bt->isStaticOrKinematicObject()) o->bt->activate(true);
  }
}

// ---------------------------------------------------------------------------------------------
// 5. The step

void PhysicsSystem::Impl::Step(float dt) {
  Flush();
  mayMove.clear();
  for (size_t i = 0; i < objects.size(); ++i) {
    PhysicsObject& o = *objects[i];
    Sync(o);
    o.wasActive = o.bt && o.inWorld && o.bt->isActive();
    if (!o.wasActive && !o.moved) continue;
    mayMove.push_back(&o);
    if (!o.swept) {
      // After any teleport: a body placed by code blends from where it was put.
      const btTransform& pose = o.bt->getWorldTransform();
      o.fromPosition = FromBt(pose.getOrigin());
      o.fromRotation = FromBt(pose.getRotation());
    }
    o.swept = false;
  }
  Flush();
  stepping = true;
  // Zero substeps: exactly one step of dt.
  world.stepSimulation(dt, 0, dt);
  GatherContacts();
  stepping = false;
  WriteBack();
  Deliver();
}

void PhysicsSystem::Impl::WriteBack() {
  // Only bodies awake before or after the step, or placed by a move, can need writing. Those the
  // step woke are found in Bullet's own list, which reads each body once, where a walk over the
  // records would read the record and the body of every sleeper.
  woken.clear();
  const btCollisionObjectArray& all = world.getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) {
    if (!all[i]->isActive()) continue;
    auto* o = static_cast<PhysicsObject*>(all[i]->getUserPointer());
    if (o && !o->wasActive && !o->moved) woken.push_back(o);
  }
  auto byId = [](const PhysicsObject* a, const PhysicsObject* b) { return a->id < b->id; };
  std::sort(woken.begin(), woken.end(), byId);
  written.clear();
  // Both lists in creation order, as the records are: one merge walk.
  size_t a = 0, b = 0;
  while (a < mayMove.size() || b < woken.size()) {
    const bool fromWoken = a == mayMove.size() || (b < woken.size() && byId(woken[b], mayMove[a]));
    PhysicsObject& o = fromWoken ? *woken[b++] : *mayMove[a++];
    if (!o.body || !o.bt || !o.inWorld) continue;
    // The settings as applied before this step: the same as the body's, read from the record.
    bool moving = !o.applied.isKinematic && (o.wasActive || o.bt->isActive());
    if (!moving && !o.moved) continue;
    o.moved = false;
    // Queries between steps see where the body is now, not where it was.
    if (moving) world.updateSingleAabb(o.bt.get());
    written.push_back(&o);
  }
  // A parent written after its child drags the child along; write those again.
  for (int pass = 0; pass < 4; ++pass) {
    bool any = false;
    for (PhysicsObject* o : written) {
      Transform& t = o->go->transform();
      if (pass > 0 && t.Version() == o->version) continue;
      const btTransform& pose = o->bt->getWorldTransform();
      t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
      o->version = t.Version();
      any = true;
    }
    if (!any) break;
  }
  // Whether drawn or not: a headless run that starts looking at the picture sees the poses a
  // window shows from that frame on.
  NoteBlends();
}

void PhysicsSystem::Impl::NoteBlends() {
  for (const Blend& b : blends)
    if (b.o) b.o->blendSlot = UINT32_MAX;
  blends.clear();
  for (PhysicsObject* o : written) {
    const btTransform& pose = o->bt->getWorldTransform();
    o->blendSlot = static_cast<std::uint32_t>(blends.size());
    blends.push_back({o, o->fromPosition, FromBt(pose.getOrigin()), o->fromRotation, FromBt(pose.getRotation())});
  }
}

void PhysicsSystem::Impl::ShowBlended(float share) {
  shown.clear();
  if (!blending) return;
  // Every check first: showing a parent changes its children's version stamps.
  for (const Blend& b : blends) {
    if (!b.o || (b.fromPosition == b.toPosition && b.fromRotation == b.toRotation)) continue;
    GameObject* g = b.o->go;
    Transform& t = g->transform();
    // Placed by code since the step (a reset, a drag): shown where it was put.
    if (g->Destroyed() || t.Version() != b.o->version) continue;
    int depth = 0;
    for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
    shown.push_back({&t, t.Saved(), depth, &b});
  }
  // Parents first, so that showing one does not drag a body under it off its own blend.
  auto byDepth = [](const Shown& x, const Shown& y) { return x.depth < y.depth; };
  if (!std::is_sorted(shown.begin(), shown.end(), byDepth)) std::stable_sort(shown.begin(), shown.end(), byDepth);
  for (const Shown& s : shown) {
    const Blend& b = *s.blend;
    s.t->SetPositionAndRotation(Vec3::LerpUnclamped(b.fromPosition, b.toPosition, share),
                                Quat::Slerp(b.fromRotation, b.toRotation, share));
  }
}

void PhysicsSystem::Impl::HideBlended() {
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) it->t->Restore(it->saved);
  shown.clear();
}

// Only the pairs Bullet tested this step, and those a manifold of which came or went, can have
// started or ended a contact; every other pair keeps what the last pass found. A full pass over
// all manifolds would find the same.
void PhysicsSystem::Impl::GatherContacts() {
  scratchPairs.swap(dispatcher.tested);
  dispatcher.tested.clear();
  // Bullet's contacts ahead of fast bodies belong to no pair's algorithm; they go at the next step.
  const btAlignedObjectArray<btPersistentManifold*>& ahead = world.PredictiveManifolds();
  for (int i = 0; i < ahead.size(); ++i) {
    const btPersistentManifold& m = *ahead[i];
    PairState s{PairKey(static_cast<std::uint32_t>(m.getBody0()->getUserIndex()),
                        static_cast<std::uint32_t>(m.getBody1()->getUserIndex()))};
    s.Add(m);
    scratchPairs.push_back(s);
  }
  std::vector<std::uint64_t>& touched = dispatcher.touched;
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (std::uint64_t key : touched) scratchPairs.push_back(ReadPair(key));
  touched.clear();
  std::sort(scratchPairs.begin(), scratchPairs.end(),
            [](const PairState& x, const PairState& y) { return x.key < y.key; });
  nextContact.clear();
  startKeys.clear();
  // Both lists are sorted: one walk over each, the pairs in between kept as they are.
  auto before = inContact.cbegin();
  for (size_t i = 0; i < scratchPairs.size();) {
    const std::uint64_t key = scratchPairs[i].key;
    bool points = false, touching = false;
    for (; i < scratchPairs.size() && scratchPairs[i].key == key; ++i) {
      points = points || scratchPairs[i].points;
      touching = touching || scratchPairs[i].touching;
    }
    const auto at = std::lower_bound(before, inContact.cend(), key);
    nextContact.insert(nextContact.end(), before, at);
    const bool was = at != inContact.cend() && *at == key;
    before = was ? at + 1 : at;
    if (!points || !(was || touching)) continue;
    nextContact.push_back(key);
    if (!was) startKeys.push_back(key);
  }
  nextContact.insert(nextContact.end(), before, inContact.cend());
  inContact.swap(nextContact);
}

// A pair's manifolds as they stand, found through the pair itself; none once either body left.
PairState PhysicsSystem::Impl::ReadPair(std::uint64_t key) {
  PairState s{key};
  PhysicsObject* a = ById(static_cast<std::uint32_t>(key >> 32));
  PhysicsObject* b = ById(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
  if (!a || !b || !a->bt || !b->bt || !a->inWorld || !b->inWorld) return s;
  btBroadphasePair* pair =
      broadphase.getOverlappingPairCache()->findPair(a->bt->getBroadphaseHandle(), b->bt->getBroadphaseHandle());
  if (!pair || !pair->m_algorithm) return s;
  manifolds.resize(0);
  pair->m_algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i) s.Add(*manifolds[i]);
  return s;
}

void PhysicsSystem::Impl::Deliver() {
  if (startKeys.empty()) return;
  starts.clear();
  for (std::uint64_t key : startKeys) {
    PhysicsObject* a = ById(static_cast<std::uint32_t>(key >> 32));
    PhysicsObject* b = ById(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
    if (a && b) starts.emplace_back(a->go, b->go);
  }
  startKeys.clear();
  // Handlers may destroy either object, or others further down the list.
  for (auto& [ra, rb] : starts) {
    CallEnter(ra, rb);
    CallEnter(rb, ra);
  }
  starts.clear();
}

void PhysicsSystem::Impl::CallEnter(const Ref<GameObject>& self, const Ref<GameObject>& other) {
  GameObject* g = self.Get();
  if (!g || !other.Get() || !g->ActiveInHierarchy()) return;
  receivers.clear();
  for (auto& c : g->Components()) receivers.emplace_back(c.get());
  for (auto& r : receivers) {
    GameObject* o = other.Get();
    if (!o) break;
    if (Component* c = r.Get(); c && c->IsActiveAndEnabled()) c->OnCollisionEnter(o);
  }
  receivers.clear();
}

// ---------------------------------------------------------------------------------------------
// 6. Queries and world settings

namespace {
// Broadphase candidates, then an exact test against each collider of the candidate.
template <class Test>
struct QueryCallback : btBroadphaseAabbCallback {
  std::uint32_t mask;
  std::vector<GameObject*>* out;
  Test test;
  QueryCallback(std::uint32_t m, std::vector<GameObject*>* o, Test t) : mask(m), out(o), test(t) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* o = static_cast<PhysicsObject*>(co->getUserPointer());
    if (!o || !(mask & (1u << o->layer))) return true;
    const btTransform& pose = co->getWorldTransform();
    Vec3 pos = FromBt(pose.getOrigin());
    Quat rot = FromBt(pose.getRotation());
    for (const ShapePart& p : o->parts) {
      if (test(pos + rot * p.center, rot, p)) {
        out->push_back(o->go);
        break;
      }
    }
    return true;
  }
};
}  // namespace

void PhysicsSystem::Impl::OverlapSphere(Vec3 c, float r, std::vector<GameObject*>& out, std::uint32_t mask) {
  out.clear();
  Flush();
  r = std::fabs(r);
  auto test = [c, r](Vec3 pc, Quat rot, const ShapePart& p) {
    return p.kind == ShapePart::Sphere ? ShapeOverlap::SphereSphere(c, r, pc, p.radius)
                                       : ShapeOverlap::SphereBox(c, r, pc, rot, p.half);
  };
  QueryCallback<decltype(test)> cb(mask, &out, test);
  btVector3 e(r, r, r);
  broadphase.aabbTest(ToBt(c) - e, ToBt(c) + e, cb);
}

void PhysicsSystem::Impl::OverlapBox(Vec3 c, Vec3 half, Quat q, std::vector<GameObject*>& out, std::uint32_t mask) {
  out.clear();
  Flush();
  half = Abs(half);
  q = q.Normalized();
  auto test = [c, half, q](Vec3 pc, Quat rot, const ShapePart& p) {
    return p.kind == ShapePart::Sphere ? ShapeOverlap::SphereBox(pc, p.radius, c, q, half)
                                       : ShapeOverlap::BoxBox(c, q, half, pc, rot, p.half);
  };
  QueryCallback<decltype(test)> cb(mask, &out, test);
  // World bounds of the box: each axis reaches the sum of the rotated half extents.
  Vec3 ext = Abs(q * Vec3(half.x, 0, 0)) + Abs(q * Vec3(0, half.y, 0)) + Abs(q * Vec3(0, 0, half.z));
  broadphase.aabbTest(ToBt(c - ext), ToBt(c + ext), cb);
}

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  std::uint32_t mask;
  int childIndex = -1;
  RayCallback(const btVector3& from, const btVector3& to, std::uint32_t m)
      : ClosestRayResultCallback(from, to), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* o = static_cast<PhysicsObject*>(co->getUserPointer());
    return o && (mask & (1u << o->layer));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    if (r.m_collisionObject == m_collisionObject)
      childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return f;
  }
};
}  // namespace

bool PhysicsSystem::Impl::Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit& hit, std::uint32_t mask) {
  Flush();
  Vec3 d = dir.Normalized();
  if (d == Vec3::Zero() || !(maxDistance > 0)) return false;
  maxDistance = std::min(maxDistance, 1e6f);
  btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
  RayCallback cb(from, to, mask);
  world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  auto* o = static_cast<PhysicsObject*>(cb.m_collisionObject->getUserPointer());
  hit.gameObject = o->go;
  int part = o->parts.size() == 1 ? 0 : cb.childIndex;
  hit.collider = part >= 0 && part < static_cast<int>(o->parts.size()) ? o->parts[static_cast<size_t>(part)].collider : nullptr;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return true;
}

void PhysicsSystem::Impl::SetGravity(Vec3 g) {
  gravity = g;
  ++gravityStamp;
  world.setGravity(ToBt(g));
  for (auto& o : objects)
    if (o->body && o->bt && o->inWorld) ApplySettings(*o, true);
}

void PhysicsSystem::Impl::SetLayerCollision(int a, int b, bool collide) {
  const std::uint32_t oldA = layerMasks[a], oldB = layerMasks[b];
  if (collide) {
    layerMasks[a] |= 1u << b;
    layerMasks[b] |= 1u << a;
  } else {
    layerMasks[a] &= ~(1u << b);
    layerMasks[b] &= ~(1u << a);
  }
  // Setting what is already set changes nothing, and must not re-add (and wake) any body.
  if (layerMasks[a] != oldA) changedLayers |= 1u << a;
  if (layerMasks[b] != oldB) changedLayers |= 1u << b;
}

// ---------------------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()) {
  gCurrent = this;
  // A replay's digest of the bodies: every body's pose, in the order the records were made.
  replay::SetPartSource(replay::Part::Bodies, [this](replay::Hasher& h, std::uint32_t& count) {
    for (const auto& o : impl_->objects) {
      if (!o->body || !o->go || o->go->Destroyed()) continue;
      const Vec3 p = o->go->transform().Position();
      const Quat q = o->go->transform().Rotation();
      const float pose[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
      h.Bytes(pose, sizeof pose);
      ++count;
    }
    return true;
  });
}

PhysicsSystem::~PhysicsSystem() {
  if (gCurrent == this) {
    gCurrent = nullptr;
    replay::SetPartSource(replay::Part::Bodies, nullptr);
  }
  impl_.reset();
}

PhysicsSystem* PhysicsSystem::Current() { return gCurrent; }
void PhysicsSystem::FixedStep(float dt) { impl_->Step(dt); }
void PhysicsSystem::BeforeDrawing() { impl_->ShowBlended(World::Get().FixedStepShare()); }
void PhysicsSystem::AfterDrawing() { impl_->HideBlended(); }
void PhysicsSystem::SetBlending(bool on) { impl_->blending = on; }
bool PhysicsSystem::Stepping() const { return impl_->stepping; }

int PhysicsSystem::ObjectCount() const {
  impl_->Flush();
  int n = 0;
  for (auto& o : impl_->objects) n += o->inWorld ? 1 : 0;
  return n;
}

int PhysicsSystem::AwakeCount() const {
  int n = 0;
  for (auto& o : impl_->objects) n += o->inWorld && o->body && o->bt->isActive() ? 1 : 0;
  return n;
}

}  // namespace velmora
