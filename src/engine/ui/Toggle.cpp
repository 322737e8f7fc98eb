/*
 * Keeps an on/off state and its graphic in step: clicks, Submit and the setters all end in Set.
 */
#include "engine/ui/Toggle.h"

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Toggle);

// Passing the current value shows or hides the graphic to match, without raising onValueChanged.
void Toggle::Start() { Set(isOn_, false); }
void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  bool changed = on != isOn_;
  isOn_ = on;
  if (Graphic* g = graphic.Get()) g->SetEnabled(on);
  if (changed && notify) onValueChanged.Raise(on);
}

void Toggle::HandleClick(Vec2) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

bool Toggle::Submit() {
  if (!IsInteractable()) return false;
  SetIsOn(!isOn_);
  return true;
}

}  // namespace velmora
