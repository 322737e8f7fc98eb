#include "game/behaviours/Shrink.h"

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "game/playfield/ClickHandler.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Shrink);

void Shrink::Start() { startTime = static_cast<float>(Time::time); }

void Shrink::Update() {
  auto* tile = GetComponent<ClickHandler>();
  // Collected or already on its way out: a tile that turns into a bomb must not shrink on.
  if (tile && tile->beingCollected) {
    Destroy(this);
    return;
  }
  const float since = static_cast<float>(Time::time) - startTime;
  if (since <= startDelaySec) return;
  const float f = Mathf::Clamp01((since - startDelaySec) / shrinkDurationSec);
  const float s = 1 + (smallest - 1) * f;
  Transform& t = transform();
  t.SetLocalScale({s, s, t.LocalScale().z});
  // A frozen or chained tile only thaws or loses a chain per push, so it is pushed again.
  if (s <= smallest && tile) tile->Push();
}

}  // namespace velmora
