/*
 * Ties colliders to the physics records: enabling or disabling one edits its object's collider
 * list and marks the record dirty, and the next flush rebuilds the Bullet shape. Without a current
 * PhysicsSystem the calls do nothing.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/SphereCollider.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(BoxCollider);
VELMORA_REGISTER_COMPONENT(SphereCollider);

namespace {
PhysicsSystem::Impl* Sys() {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? &s->impl() : nullptr;
}
}  // namespace

void Collider::OnEnable() {
  PhysicsSystem::Impl* sys = Sys();
  if (!sys) return;
  PhysicsObject* o = sys->RecordFor(gameObject(), true);
  if (std::find(o->colliders.begin(), o->colliders.end(), this) == o->colliders.end()) o->colliders.push_back(this);
  sys->MarkDirty(*o);
}

void Collider::OnDisable() {
  PhysicsSystem::Impl* sys = Sys();
  if (!sys) return;
  PhysicsObject* o = sys->RecordFor(gameObject(), false);
  if (!o) return;
  std::erase(o->colliders, this);
  // The old shape still names this collider until it is rebuilt.
  for (ShapePart& p : o->parts)
    if (p.collider == this) p.collider = nullptr;
  // If a body or another collider remains, the next flush rebuilds the shape. Otherwise the
  // release below retires the record, o must not be used again, and the queued id no longer
  // resolves.
  sys->MarkDirty(*o);
  sys->ReleaseIfEmpty(o);
}

void Collider::ShapeChanged() {
  PhysicsSystem::Impl* sys = Sys();
  if (!sys) return;
  if (PhysicsObject* o = sys->RecordFor(gameObject(), false)) sys->MarkDirty(*o);
}

}  // namespace velmora
