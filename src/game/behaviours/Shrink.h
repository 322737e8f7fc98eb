#pragma once
// On a fairy-dust tile: after a while it shrinks away, and once at its smallest it is blasted
// every frame until it leaves the field, unless the player collects it first.
#include "engine/Component.h"

namespace velmora {

class Shrink : public Component {
 public:
  float startDelaySec = 3.14f;
  float shrinkDurationSec = 6.28f;
  float smallest = 0.2f;
  float startTime = 0;

  void Start() override;
  void Update() override;
};

}  // namespace velmora
