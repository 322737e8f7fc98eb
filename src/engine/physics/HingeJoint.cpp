/*
 * Registers each enabled hinge as a PhysicsJoint record and leaves its Bullet constraint to the
 * next flush, which readies the bodies first. Changes drop the constraint and mark the record
 * dirty, so the rebuilt hinge counts its angle from the new pose.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/GameObject.h"
#include "engine/physics/PhysicsImpl.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(HingeJoint);

namespace {
PhysicsSystem::Impl* Sys() {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? &s->impl() : nullptr;
}
}  // namespace

void HingeJoint::OnEnable() {
  PhysicsSystem::Impl* sys = Sys();
  if (!sys || joint_) return;
  auto j = std::make_unique<PhysicsJoint>();
  j->comp = this;
  joint_ = j.get();
  sys->joints.push_back(std::move(j));
  sys->dirty = true;
}

void HingeJoint::OnDisable() {
  PhysicsSystem::Impl* sys = Sys();
  PhysicsJoint* j = joint_;
  joint_ = nullptr;
  if (!sys || !j) return;
  // The constraint must leave the world and both bodies' joint lists before its record is freed.
  sys->DropConstraint(*j);
  std::erase_if(sys->joints, [j](auto& p) { return p.get() == j; });
}

bool HingeJoint::SetConnectedBody(RigidBody* body) {
  PhysicsSystem::Impl* sys = Sys();
  if (sys && sys->Refused("SetConnectedBody")) return false;
  connected_ = body;
  hasConnected_ = body != nullptr;
  SettingsChanged();
  return true;
}

void HingeJoint::SettingsChanged() {
  PhysicsSystem::Impl* sys = Sys();
  if (!sys || !joint_) return;
  sys->DropConstraint(*joint_);
  joint_->dirty = true;
  sys->dirty = true;
}

bool HingeJoint::Active() const {
  PhysicsSystem::Impl* sys = Sys();
  if (!sys || !joint_) return false;
  sys->Flush();
  return joint_ && joint_->constraint != nullptr;
}

float HingeJoint::angle() const {
  if (!Active()) return 0;
  // The angle at build time counts as zero: rest 0.5 and now 1.0 radians give about 28.6 degrees.
  return (joint_->constraint->getHingeAngle() - joint_->restAngle) * Mathf::Rad2Deg;
}

}  // namespace velmora
