#include "game/playfield/FieldQuery.h"

#include "engine/GameObject.h"
#include "engine/physics/Physics.h"

namespace velmora {

void FieldQuery::TaggedTiles(std::vector<GameObject*>& out) {
  // The World keeps objects by tag: this visits the tiles only.
  GameObject::FindAllWithTag(tileTag, out);
}

void FieldQuery::OverlapSphere(Vec3 center, float radius, std::vector<GameObject*>& out) {
  Physics::OverlapSphere(center, radius, out);
}

}  // namespace velmora
