/*
 * Keeps a registry of live controls and derives each one's state on demand. Nothing is stored:
 * state() reads focus, press and hover from UI, and StateColor() turns the result into a tint.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UI.h"

namespace velmora {

namespace {
std::vector<Selectable*>& Registry() {
  static std::vector<Selectable*> all;
  return all;
}
}  // namespace

Selectable::Selectable() { Registry().push_back(this); }
// Unregistering here keeps dangling pointers out of All().
Selectable::~Selectable() { std::erase(Registry(), this); }

const std::vector<Selectable*>& Selectable::All() { return Registry(); }

void Selectable::Awake() {
  // A graphic assigned beforehand is kept.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
  return interactable && Alive() && IsActiveAndEnabled() && CanvasGroup::InteractableAt(gameObject());
}

Selectable::State Selectable::state() const {
  // The order matters: disabled beats everything, then visible focus, then the pointer. A press
  // dragged off its control shows as highlighted, and other controls ignore hover meanwhile.
  if (!IsInteractable()) return State::Disabled;
  if (UI::FocusVisible() && UI::focusedControl() == this) return UI::pressed() == this ? State::Pressed : State::Highlighted;
  if (UI::pressed() == this) return UI::hovered() == this ? State::Pressed : State::Highlighted;
  if (UI::hovered() == this && !UI::pressed()) return State::Highlighted;
  return State::Normal;
}

Color Selectable::StateColor() const {
  switch (state()) {
    case State::Highlighted: return highlightedColor;
    case State::Pressed: return pressedColor;
    case State::Disabled: return disabledColor;
    case State::Normal: break;
  }
  return normalColor;
}

}  // namespace velmora
