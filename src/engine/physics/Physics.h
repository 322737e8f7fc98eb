#pragma once
// World-wide physics settings and queries. Layers are GameObject::layer, 0..31; a layer mask has
// bit n set for layer n. Queries see every enabled collider of an active object, triggers too,
// and each object at most once.
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace velmora {

class GameObject;
class Collider;

struct RaycastHit {
  GameObject* gameObject = nullptr;
  Collider* collider = nullptr;
  Vec3 point{};
  Vec3 normal{};
  float distance = 0;
};

class Physics {
 public:
  static constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;
  static constexpr int LayerCount = 32;

  // Default (0, -9.81, 0).
  static Vec3 gravity();
  static void SetGravity(Vec3 g);

  // Whether bodies on layers a and b collide (symmetric; all pairs collide by default). Layers
  // outside 0..31 are refused with a log line.
  static void SetLayerCollision(int a, int b, bool collide);
  static bool GetLayerCollision(int a, int b);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true) { SetLayerCollision(a, b, !ignore); }

  // Moves into the physics world, now, whatever code has moved since the last physics tick
  // (the tick does this by itself; queries otherwise see those objects where they were).
  static void SyncTransforms();

  // Objects whose collision shape touches the sphere, in the order found. The buffer forms
  // reuse the caller's vector (cleared first), so steady use does not allocate.
  static std::vector<GameObject*> OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask = AllLayers);
  static void OverlapSphere(Vec3 center, float radius, std::vector<GameObject*>& out,
                            std::uint32_t layerMask = AllLayers);
  // The same for an oriented box given by its half extents.
  static std::vector<GameObject*> OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation = Quat::Identity(),
                                             std::uint32_t layerMask = AllLayers);
  static void OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::vector<GameObject*>& out,
                         std::uint32_t layerMask = AllLayers);

  // The nearest shape along the ray within maxDistance; direction need not be normalised.
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                      std::uint32_t layerMask = AllLayers);
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                      std::uint32_t layerMask = AllLayers) {
    return Raycast(origin, direction, maxDistance, hit, layerMask);
  }
};

}  // namespace velmora
