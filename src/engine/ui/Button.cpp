/*
 * Raises onClick for pointer clicks and for presses from code while the button is interactable; a
 * refused Press is also logged.
 */
#include "engine/ui/Button.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Button);

bool Button::Press() {
  if (!IsInteractable()) {
    Log::Info("Button " + gameObject()->name + " is not interactable");
    return false;
  }
  onClick.Raise();
  return true;
}

void Button::HandleClick(Vec2) {
  if (IsInteractable()) onClick.Raise();
}

}  // namespace velmora
