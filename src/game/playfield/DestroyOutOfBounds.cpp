#include "game/playfield/DestroyOutOfBounds.h"

#include "engine/GameObject.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(DestroyOutOfBounds);

void DestroyOutOfBounds::Update() {
  // Only the first request takes effect, so one is enough.
  if (requested_ || transform().Position().y >= bottom) return;
  requested_ = true;
  Destroy(gameObject(), 1);
}

}  // namespace velmora
