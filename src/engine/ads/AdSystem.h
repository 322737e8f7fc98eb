#pragma once
// Frame hook of the advertising platform: delivers its answers on the main thread, once a
// frame. A fresh engine starts with a fresh local platform.
#include "engine/World.h"

namespace velmora {

class AdSystem : public EngineSystem {
 public:
  AdSystem();
  void PreUpdate() override;
};

}  // namespace velmora
