#pragma once
// Base of the on-screen controls. A control takes pointer events from UI (enter, exit, press,
// release, drag, click) only while it is interactable: its own flag, every CanvasGroup above it
// allowing interaction, and its component enabled on an active object. Its state tints its
// target graphic (by default the Image on its own object).
//
// Keyboard and gamepad reach controls through UI's focus (see UI.h): Submit is Enter, Space
// or the gamepad's A on the focused control, MoveValue the arrows on it. A backAction control
// is what Esc (or B) presses while it can be reached: the way out of its dialog.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class Graphic;

class Selectable : public Component {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::White();
  Color highlightedColor{0.92f, 0.92f, 0.92f, 1};
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  Color disabledColor{0.75f, 0.75f, 0.75f, 0.5f};
  bool navigable = true;      // takes the keyboard focus (containers and blockers say no)
  bool defaultFocus = false;  // focused first when its dialog comes up
  bool backAction = false;

  Selectable();
  ~Selectable() override;
  void Awake() override;

  bool IsInteractable() const;
  State state() const;
  // The tint for the current state.
  Color StateColor() const;

  static const std::vector<Selectable*>& All();

  // Pointer events, delivered by UI. Screen points in pixels, y up.
  virtual void HandlePointerEnter(Vec2 /*screen*/) {}
  virtual void HandlePointerExit(Vec2 /*screen*/) {}
  virtual void HandlePointerDown(Vec2 /*screen*/) {}
  virtual void HandlePointerUp(Vec2 /*screen*/) {}
  virtual void HandleDrag(Vec2 /*screen*/) {}
  // Press and release over the same control.
  virtual void HandleClick(Vec2 /*screen*/) {}
  // The focused control pressed from the keyboard; false when refused.
  virtual bool Submit() { return false; }
  // An arrow on the focused control (dx, dy are -1, 0 or 1); true when the control used it.
  virtual bool MoveValue(int /*dx*/, int /*dy*/) { return false; }
};

}  // namespace velmora
