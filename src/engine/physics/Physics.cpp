/*
 * Forwards the static calls to the current PhysicsSystem, looked up afresh each time. Setters and
 * SyncTransforms are refused with a warning while the world steps; queries skip that check. With
 * no system, gravity and the layer table read as their defaults and queries find nothing.
 */
#include "engine/physics/Physics.h"

#include <string>

#include "engine/Log.h"
#include "engine/physics/PhysicsImpl.h"

namespace velmora {

namespace {
PhysicsSystem::Impl* Sys() {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? &s->impl() : nullptr;
}

// Must pass before a layer indexes layerMasks or serves as a shift count, since 32 is out of range
// for both.
bool ValidLayers(int a, int b) {
  if (a >= 0 && a < Physics::LayerCount && b >= 0 && b < Physics::LayerCount) return true;
  Log::Warning("Physics: no such layer pair " + std::to_string(a) + ", " + std::to_string(b) + " (layers are 0..31)");
  return false;
}
}  // namespace

Vec3 Physics::gravity() {
  PhysicsSystem::Impl* sys = Sys();
  return sys ? sys->gravity : Vec3{0, -9.81f, 0};
}

void Physics::SetGravity(Vec3 g) {
  PhysicsSystem::Impl* sys = Sys();
  if (!sys) {
    Log::Warning("Physics: gravity set without a physics system");
    return;
  }
  if (sys->Refused("SetGravity")) return;
  sys->SetGravity(g);
}

void Physics::SetLayerCollision(int a, int b, bool collide) {
  if (!ValidLayers(a, b)) return;
  PhysicsSystem::Impl* sys = Sys();
  if (!sys) {
    Log::Warning("Physics: layer table set without a physics system");
    return;
  }
  if (sys->Refused("SetLayerCollision")) return;
  // Only the masks change here; the next flush re-adds bodies on the changed layers, since Bullet
  // takes the mask when a body is added.
  sys->SetLayerCollision(a, b, collide);
}

bool Physics::GetLayerCollision(int a, int b) {
  if (!ValidLayers(a, b)) return false;
  PhysicsSystem::Impl* sys = Sys();
  // Row a is enough because writes are symmetric: turning off (3, 5) clears bit 5 of row 3 and bit
  // 3 of row 5.
  return !sys || ((sys->layerMasks[a] >> b) & 1u) != 0;
}

void Physics::SyncTransforms() {
  if (PhysicsSystem::Impl* sys = Sys(); sys && !sys->Refused("SyncTransforms")) sys->SyncAll();
}

std::vector<GameObject*> Physics::OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask) {
  std::vector<GameObject*> out;
  OverlapSphere(center, radius, out, layerMask);
  return out;
}

void Physics::OverlapSphere(Vec3 center, float radius, std::vector<GameObject*>& out, std::uint32_t layerMask) {
  out.clear();
  if (PhysicsSystem::Impl* sys = Sys()) sys->OverlapSphere(center, radius, out, layerMask);
}

std::vector<GameObject*> Physics::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::uint32_t layerMask) {
  std::vector<GameObject*> out;
  OverlapBox(center, halfExtents, rotation, out, layerMask);
  return out;
}

void Physics::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::vector<GameObject*>& out,
                         std::uint32_t layerMask) {
  out.clear();
  if (PhysicsSystem::Impl* sys = Sys()) sys->OverlapBox(center, halfExtents, rotation, out, layerMask);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, std::uint32_t layerMask) {
  PhysicsSystem::Impl* sys = Sys();
  // A miss, a zero direction or a maxDistance not above zero gives false and leaves hit as it was.
  return sys && sys->Raycast(origin, direction, maxDistance, hit, layerMask);
}

}  // namespace velmora
