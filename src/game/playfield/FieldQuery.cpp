#include "game/playfield/FieldQuery.h"

#include "engine/GameObject.h"
#include "engine/physics/Physics.h"

namespace velmora {

void FieldQuery::TaggedTiles(std::vector<GameObject*>& out) {
  out.clear();
  for (GameObject* g : GameObject::AllObjects())
    if (!g->Destroyed() && g->tag == tileTag && g->ActiveInHierarchy()) out.push_back(g);
}

void FieldQuery::OverlapSphere(Vec3 center, float radius, std::vector<GameObject*>& out) {
  Physics::OverlapSphere(center, radius, out);
}

}  // namespace velmora
