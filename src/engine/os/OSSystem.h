#pragma once
// Frame hook of the OS services: reaps finished URL openers and answers pending
// advertising-id requests on the main thread.
#include "engine/World.h"

namespace velmora {

class OSSystem : public EngineSystem {
 public:
  // A fresh engine forgets overrides and requests of the one before.
  OSSystem();
  void PreUpdate() override;
};

}  // namespace velmora
