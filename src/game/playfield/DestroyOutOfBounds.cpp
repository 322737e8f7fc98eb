#include "game/playfield/DestroyOutOfBounds.h"

#include "engine/GameObject.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(DestroyOutOfBounds);

void DestroyOutOfBounds::Update() {
  if (transform().Position().y >= bottom) return;
  Destroy(gameObject(), 1);
  // Only the first request takes effect, so one is enough.
  SkipFrameCalls(FrameCall::Update);
}

}  // namespace velmora
