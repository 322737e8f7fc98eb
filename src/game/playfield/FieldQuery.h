#pragma once
// The two scans the playfield makes every cycle, filling caller-owned buffers so that steady
// play does not allocate: all objects tagged "Tile", and the objects whose collision shapes
// reach into a sphere.
#include <vector>

#include "engine/Math.h"

namespace velmora {

class GameObject;

class FieldQuery {
 public:
  static constexpr const char* tileTag = "Tile";
  // Active objects tagged "Tile", in creation order.
  static void TaggedTiles(std::vector<GameObject*>& out);
  // Objects owning a collision shape within radius of center, each once, in the order the
  // physics query reports them.
  static void OverlapSphere(Vec3 center, float radius, std::vector<GameObject*>& out);
};

}  // namespace velmora
