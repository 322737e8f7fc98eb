#pragma once
#include "engine/Event.h"
#include "engine/ui/Selectable.h"

namespace velmora {

class Button : public Selectable {
 public:
  Event<> onClick;

  // Clicks from code (keyboard, automatic player); refused with a log line and false when
  // the button is not interactable.
  bool Press();
  void HandleClick(Vec2 screen) override;
  bool Submit() override { return Press(); }
};

}  // namespace velmora
