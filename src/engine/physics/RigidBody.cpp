/*
 * Connects a RigidBody component to the record the physics system keeps for its game object.
 * Enabling claims that record and disabling gives it up; between the two, object_ leads every call
 * to the Bullet body. Reads go through Readable, which fails silently so that getters can fall
 * back to a default or the transform, while commands go through Commandable, which can refuse.
 * Velocity and force commands act on the Bullet body directly, but MovePosition and MoveRotation
 * only store targets in the record.
 */
#include "engine/physics/RigidBody.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/PhysicsImpl.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(RigidBody);

void NoteSettingChanged(RigidBody* body) {
  // Without a claimed record there is nothing to flag, so a change made before OnEnable passes
  // through here without effect.
  if (body->object_) body->object_->settingsChanged = true;
}

namespace {
PhysicsSystem::Impl* Sys() {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? &s->impl() : nullptr;
}

// The body ready for a command, or null after logging why not.
btRigidBody* Commandable(PhysicsObject* o, const GameObject* g, const char* what) {
  PhysicsSystem::Impl* sys = Sys();
  if (!sys) {
    Log::Warning(std::string("Physics: ") + what + " on " + g->name + " without a physics system");
    return nullptr;
  }
  if (sys->Refused(what)) return nullptr;
  if (!sys->Ready(o)) {
    Log::Warning(std::string("Physics: ") + what + " on " + g->name + ", whose body is not in the world");
    return nullptr;
  }
  return o->bt.get();
}

// Unlike Commandable this does not ask Refused, so a refusal of commands does not block reads.
btRigidBody* Readable(PhysicsObject* o) {
  PhysicsSystem::Impl* sys = Sys();
  return sys && sys->Ready(o) ? o->bt.get() : nullptr;
}
}  // namespace

void RigidBody::OnEnable() {
  PhysicsSystem::Impl* sys = Sys();
  if (!sys) return;
  PhysicsObject* o = sys->RecordFor(gameObject(), true);
  // The first RigidBody keeps the record. A second one leaves with object_ still null, so its
  // later OnDisable cannot drop the first one's body.
  if (o->body && o->body != this) {
    Log::Warning("Physics: " + gameObject()->name + " has a second RigidBody; it is ignored");
    return;
  }
  o->body = this;
  object_ = o;
  sys->MarkDirty(*o);
}

void RigidBody::OnDisable() {
  PhysicsSystem::Impl* sys = Sys();
  PhysicsObject* o = object_;
  // Cleared before the early return, so the component keeps no pointer to the record even when the
  // system is already gone.
  object_ = nullptr;
  if (!sys || !o) return;
  sys->DropBody(*o, true);
  o->body = nullptr;
  sys->MarkDirty(*o);
  // Must come last, because the record may be released here and o is not used afterwards.
  sys->ReleaseIfEmpty(o);
}

Vec3 RigidBody::velocity() const {
  btRigidBody* r = Readable(object_);
  // A sleeping body reports exact zero, whatever small velocity Bullet may still store.
  return r && r->isActive() ? FromBt(r->getLinearVelocity()) : Vec3{};
}

Vec3 RigidBody::angularVelocity() const {
  btRigidBody* r = Readable(object_);
  return r && r->isActive() ? FromBt(r->getAngularVelocity()) : Vec3{};
}

void RigidBody::SetVelocity(Vec3 v) {
  btRigidBody* r = Commandable(object_, gameObject(), "SetVelocity");
  if (!r || isKinematic) return;
  // Bullet's setter does not apply the linear factor, so it is multiplied in here: (3, 4, 0) with
  // factor (1, 0, 1) becomes (3, 0, 0).
  r->setLinearVelocity(ToBt(v) * r->getLinearFactor());
  r->activate(true);
}

void RigidBody::SetAngularVelocity(Vec3 w) {
  btRigidBody* r = Commandable(object_, gameObject(), "SetAngularVelocity");
  if (!r || isKinematic) return;
  r->setAngularVelocity(ToBt(w) * r->getAngularFactor());
  r->activate(true);
}

Vec3 RigidBody::position() const {
  btRigidBody* r = Readable(object_);
  // While the body is in the world its Bullet pose is the answer; otherwise the transform is.
  return r ? FromBt(r->getWorldTransform().getOrigin()) : transform().Position();
}

Quat RigidBody::rotation() const {
  btRigidBody* r = Readable(object_);
  return r ? FromBt(r->getWorldTransform().getRotation()) : transform().Rotation();
}

bool RigidBody::AddForce(Vec3 force, ForceMode mode) {
  btRigidBody* r = Commandable(object_, gameObject(), "AddForce");
  if (!r) return false;
  // A kinematic body accepts the call and ignores it; false is kept for a body that could not take
  // commands.
  if (isKinematic) return true;
  r->activate(true);
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: r->applyCentralForce(f); break;
    // Scaling by mass cancels Bullet's division: for mass 2, an acceleration of 3 becomes a force
    // of 6, which again yields 3.
    case ForceMode::Acceleration: r->applyCentralForce(f * r->getMass()); break;
    case ForceMode::Impulse: r->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: r->setLinearVelocity(r->getLinearVelocity() + f * r->getLinearFactor()); break;
  }
  // These two modes change velocity at once, whereas Force and Acceleration only add to the total
  // that Bullet integrates during the step.
  if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) Sys()->WakeAround(*object_);
  return true;
}

bool RigidBody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
  return AddForce(rotation() * localForce, mode);
}

bool RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
  btRigidBody* r = Commandable(object_, gameObject(), "AddTorque");
  if (!r) return false;
  if (isKinematic) return true;
  r->activate(true);
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: r->applyTorque(t); break;
    // Inverting the world inverse inertia gives the inertia tensor, which turns the wanted angular
    // acceleration into a torque.
    case ForceMode::Acceleration: r->applyTorque(r->getInvInertiaTensorWorld().inverse() * t); break;
    case ForceMode::Impulse: r->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: r->setAngularVelocity(r->getAngularVelocity() + t * r->getAngularFactor()); break;
  }
  return true;
}

bool RigidBody::AddRelativeTorque(Vec3 localTorque, ForceMode mode) {
  return AddTorque(rotation() * localTorque, mode);
}

bool RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  btRigidBody* r = Commandable(object_, gameObject(), "AddForceAtPosition");
  if (!r) return false;
  if (isKinematic) return true;
  r->activate(true);
  btVector3 f = ToBt(force);
  // Bullet expects the lever arm relative to the centre of mass, in world axes, not a world point.
  btVector3 rel = ToBt(worldPoint) - r->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: r->applyForce(f, rel); break;
    case ForceMode::Acceleration: r->applyForce(f * r->getMass(), rel); break;
    case ForceMode::Impulse: r->applyImpulse(f, rel); break;
    // The mass factor makes the linear change equal f, while the spin still depends on the lever
    // arm and the inertia.
    case ForceMode::VelocityChange: r->applyImpulse(f * r->getMass(), rel); break;
  }
  if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) Sys()->WakeAround(*object_);
  return true;
}

bool RigidBody::MovePosition(Vec3 p) {
  if (!Commandable(object_, gameObject(), "MovePosition")) return false;
  // The pose does not change here. Another call before the target is used replaces it, and the
  // separate hasTurn flag lets a move and a turn be requested independently.
  object_->hasMove = true;
  object_->movePosition = p;
  return true;
}

bool RigidBody::MoveRotation(Quat q) {
  if (!Commandable(object_, gameObject(), "MoveRotation")) return false;
  object_->hasTurn = true;
  object_->moveRotation = q;
  return true;
}

void RigidBody::WakeUp() {
  // activate(true) would force even a static body awake, hence the check.
  if (btRigidBody* r = Readable(object_); r && !r->isStaticObject()) r->activate(true);
}

void RigidBody::Sleep() {
  btRigidBody* r = Commandable(object_, gameObject(), "Sleep");
  if (!r) return;
  // Velocities are cleared first so that a later wake does not resume the old motion.
  r->setLinearVelocity(btVector3(0, 0, 0));
  r->setAngularVelocity(btVector3(0, 0, 0));
  r->setActivationState(ISLAND_SLEEPING);
}

bool RigidBody::IsSleeping() const {
  btRigidBody* r = Readable(object_);
  // A body that is not in the world counts as sleeping; InWorld tells the two cases apart.
  return !r || !r->isActive();
}

bool RigidBody::InWorld() const { return Readable(object_) != nullptr; }

}  // namespace velmora
