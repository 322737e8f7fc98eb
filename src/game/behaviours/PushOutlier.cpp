/*
 * Compares the tile's x each frame with a fixed left limit and a right limit that Awake derives
 * from the level's width, and calls Push on the tile's ClickHandler when x lies outside them.
 */
#include "game/behaviours/PushOutlier.h"

#include "engine/GameObject.h"
#include "game/play/GameManager.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/TileSpawner.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(PushOutlier);

void PushOutlier::Awake() {
  GameManager* gm = GameManager::Instance();
  if (gm && gm->level) rightLimit = TileSpawner::columnPitch * static_cast<float>(gm->level->fieldSize.x);
}

void PushOutlier::Update() {
  const float x = transform().Position().x;
  if (x >= leftLimit && x <= rightLimit) return;
  if (auto* tile = GetComponent<ClickHandler>()) tile->Push();
}

}  // namespace velmora
