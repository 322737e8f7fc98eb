#include "game/behaviours/FreeFall.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/Physics.h"
#include "game/play/GameManager.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(FreeFall);

void FreeFall::Start() {
  originalGravity = Physics::gravity();
  if (GameObject* holder = GameObject::Find("TileHolder")) holder->layer = tileHolderLayer;
  Physics::SetGravity({0, -lowGravity, 0});
  changed_ = true;
  if (GameManager* gm = GameManager::Instance()) gm->selectionNeighbourDistanceLimit = reach;
  Log::Info("FreeFall: gravity lowered");
}

void FreeFall::OnDestroy() {
  // Destroyed before its start (the level left at once), it changed nothing to undo.
  if (!changed_) return;
  Physics::SetGravity(originalGravity);
  Log::Info("FreeFall: gravity restored");
}

}  // namespace velmora
