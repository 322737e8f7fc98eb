#pragma once
// Frame hook of the OS services: reaps finished URL openers and answers pending
// advertising-id requests and the reminder scheduler's answers on the main thread.
#include "engine/World.h"

namespace velmora {

class OSSystem : public EngineSystem {
 public:
  // A fresh engine forgets overrides and requests of the one before.
  OSSystem();
  // Lets the reminder commands asked for finish, so that quitting keeps the new reminder.
  ~OSSystem() override;
  void PreUpdate() override;
};

}  // namespace velmora
