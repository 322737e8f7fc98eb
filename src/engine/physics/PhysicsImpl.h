#pragma once
// Inside the physics system: the Bullet world and the records that tie scene objects to it.
// Only the physics sources include this.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Storage.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace velmora {

class Collider;
class HingeJoint;
struct PhysicsJoint;

// One collider's shape in the body's frame, scaled.
struct ShapePart {
  enum Kind { Box, Sphere } kind = Box;
  Collider* collider = nullptr;
  Vec3 center{};
  Vec3 half{};
  float radius = 0;
};

// Everything physical about one scene object: its body (or none: a static obstacle), its
// colliders and the Bullet object built from them.
struct PhysicsObject {
  // What every step reads of every object comes first, to keep the scans over sleeping
  // bodies short.
  GameObject* go = nullptr;
  RigidBody* body = nullptr;
  std::unique_ptr<btRigidBody> bt;
  std::uint64_t version = 0;  // transform version last synced
  int layer = 0;
  unsigned gravityStamp = 0;
  bool dirty = false;  // marked for building (Impl::MarkDirty)
  bool inWorld = false;
  bool wasActive = false;
  bool moved = false;  // placed by MovePosition this step
  bool hasMove = false, hasTurn = false;
  bool settingsChanged = true;  // a setting of the body was assigned since the last apply
  bool settingsApplied = false;
  // The body settings as last handed to Bullet.
  struct Applied {
    float mass = 0, drag = 0, angularDrag = 0;
    bool useGravity = false, isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
  } applied;
  std::uint32_t id = 0;  // stable while the record lives; names contact pairs
  Vec3 scale{1, 1, 1};   // world scale the shape was built for
  Vec3 movePosition{};
  Quat moveRotation{};
  std::vector<Collider*> colliders;
  std::vector<ShapePart> parts;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::vector<PhysicsJoint*> joints;  // built hinges that use this body
  // Where drawing blends from: the pose before the step (before the sweep, for a kinematic move).
  Vec3 fromPosition{};
  Quat fromRotation{};
  bool swept = false;
  std::uint32_t blendSlot = UINT32_MAX;  // place in Impl::blends, when there
};

struct PhysicsJoint {
  HingeJoint* comp = nullptr;
  PhysicsObject* a = nullptr;
  PhysicsObject* b = nullptr;  // null: the world
  std::unique_ptr<btHingeConstraint> constraint;
  float restAngle = 0;
  bool dirty = true;
};

// Pairs of static or kinematic objects never need contacts; layers decide the rest.
struct PhysicsPairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Names the pair of two bodies by their records' ids, whichever comes first.
inline std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

// A pair's contact as its manifolds hold it.
struct PairState {
  std::uint64_t key;
  bool points = false;    // some manifold holds a point
  bool touching = false;  // some point is within the distance that starts a contact
  void Add(const btPersistentManifold& m);
};

// Bullet's dispatcher, noting which pairs a step can have changed so that the contact pass reads
// those and not every manifold. Bullet changes a pair's manifolds only where it tests the pair
// (never when neither body is awake), and where it creates, clears or drops a manifold; any
// other pair holds what the last pass read.
class ContactDispatcher : public btCollisionDispatcher {
 public:
  explicit ContactDispatcher(btCollisionConfiguration* config);

  btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
  void releaseManifold(btPersistentManifold* m) override;
  void clearManifold(btPersistentManifold* m) override;
  bool needsCollision(const btCollisionObject* b0, const btCollisionObject* b1) override;

  // The pairs tested since the contact pass last took them, as each test left them.
  std::vector<PairState> tested;
  // Pairs a manifold of which was created, cleared or dropped outside a test of the pair.
  std::vector<std::uint64_t> touched;

 private:
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
  std::vector<std::uint64_t> keys_;  // the pair of each manifold, in Bullet's order of them
  btManifoldArray manifolds_;
  bool testing_ = false;
  bool needed_ = false;
};

// The dynamics world as the engine runs it: the pair filter, the solver and sleep tuning. Benchmarks build the same one to step bodies without the engine around them.
class PhysicsWorld : public btDiscreteDynamicsWorld {
 public:
  PhysicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
               btCollisionConfiguration* config);
  // The contacts Bullet made this step ahead of fast bodies; no pair's algorithm holds them.
  const btAlignedObjectArray<btPersistentManifold*>& PredictiveManifolds() const { return m_predictiveManifolds; }

 private:
  PhysicsPairFilter filter_;
};

struct PhysicsSystem::Impl {
  btDefaultCollisionConfiguration config;
  ContactDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PhysicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<PhysicsObject>> objects;  // in creation order, so sorted by id
  std::pmr::unordered_map<const GameObject*, PhysicsObject*> byObject{SceneStorage()};
  // Records of objects that left, kept with their lists' room for the next tiles to come.
  std::vector<std::unique_ptr<PhysicsObject>> spareRecords;
  std::vector<std::unique_ptr<PhysicsJoint>> joints;
  Vec3 gravity{0, -9.81f, 0};
  unsigned gravityStamp = 1;
  std::uint32_t layerMasks[Physics::LayerCount];
  bool dirty = false;         // some object or joint needs building
  // Ids of the objects marked for building, so a flush visits those and not the whole field.
  std::vector<std::uint32_t> dirtyIds, building;
  std::uint32_t changedLayers = 0;  // layers whose row of the table changed since the last flush
  bool stepping = false;
  std::uint32_t nextId = 1;

  // Contact bookkeeping, reused every step.
  std::vector<PairState> scratchPairs;
  btManifoldArray manifolds;
  std::vector<std::uint64_t> inContact, nextContact, startKeys;
  std::vector<std::pair<Ref<GameObject>, Ref<GameObject>>> starts;
  std::vector<Ref<Component>> receivers;
  std::vector<PhysicsObject*> mayMove, woken, written;  // the write-back's, reused

  // What the last step moved, from where to where; noted once something has drawn.
  struct Blend {
    PhysicsObject* o;  // null: gone since
    Vec3 fromPosition, toPosition;
    Quat fromRotation, toRotation;
  };
  std::vector<Blend> blends;
  // Transforms showing a blended pose while systems draw, with what they hold.
  struct Shown {
    Transform* t;
    Transform::Placement saved;
    int depth;
    const Blend* blend;
  };
  std::vector<Shown> shown;
  bool blending = true;

  Impl();
  ~Impl();

  // Logs and answers true while the world steps.
  bool Refused(const char* what) const;

  PhysicsObject* RecordFor(GameObject* g, bool create);
  void ReleaseIfEmpty(PhysicsObject* o);
  void MarkDirty(PhysicsObject& o);
  PhysicsObject* ById(std::uint32_t id) const;

  void DropBody(PhysicsObject& o, bool wake);
  void BuildParts(PhysicsObject& o, Vec3 scale);
  void Build(PhysicsObject& o);
  void AddToWorld(PhysicsObject& o);
  void Readd(PhysicsObject& o);
  void MarkJointsOf(PhysicsObject& o);

  void ApplySettings(PhysicsObject& o, bool inWorld);
  float LinearSleepThresholdOf(const PhysicsObject& o) const {
    return o.applied.useGravity ? LinearSleepThreshold(gravity.Length()) : kLinearSleepThreshold;
  }
  // The same for a body in the world, when a setting or the world's gravity changed since.
  void ApplyChangedSettings(PhysicsObject& o);
  // Applies pending changes of one body; answers false when it is not in the world.
  bool Ready(PhysicsObject* o);
  void WakeAround(PhysicsObject& o);
  void Teleport(PhysicsObject& o, Vec3 p, Quat q, bool sweep);
  void Sync(PhysicsObject& o);
  void Flush();
  void SyncAll();

  void DropConstraint(PhysicsJoint& j);
  void BuildJoint(PhysicsJoint& j);
  PhysicsJoint* JointFor(HingeJoint* h);

  void Step(float dt);
  void WriteBack();
  void NoteBlends();
  void ShowBlended(float share);
  void HideBlended();
  void GatherContacts();
  PairState ReadPair(std::uint64_t key);
  void Deliver();
  void CallEnter(const Ref<GameObject>& self, const Ref<GameObject>& other);

  void OverlapSphere(Vec3 c, float r, std::vector<GameObject*>& out, std::uint32_t mask);
  void OverlapBox(Vec3 c, Vec3 half, Quat q, std::vector<GameObject*>& out, std::uint32_t mask);
  bool Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit& hit, std::uint32_t mask);
  void SetGravity(Vec3 g);
  void SetLayerCollision(int a, int b, bool collide);
};

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

}  // namespace velmora
