#pragma once
// The on-screen overlay as a whole: hit tests and pointer delivery to controls.
//
// Screen points are pixels, origin bottom-left, y up (Window::ToScreenPoint converts mouse
// coordinates). The topmost element under a point is the last one drawn there: higher canvas
// sortingOrder first, then later in hierarchy order. Only raycastTarget graphics under groups
// that block raycasts count.
//
// Pointer input calls PointerMove every frame with the pointer position, PointerDown and
// PointerUp on the primary button. A click reaches a control when press and release happen
// over the same control; a press also starts a drag (sliders follow it until the release).
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace velmora {

class GameObject;
class Graphic;
class InputField;
class RenderSystem;
class Selectable;

class UI {
 public:
  // The topmost raycast-target graphic under the point, or null.
  static Graphic* RaycastAt(Vec2 screen);
  // The interactable control that would take a click at the point: the first control on the
  // topmost graphic's object or above it. Null when that control is not interactable, or when
  // no control is there (a panel that covers the point blocks controls under it).
  static Selectable* ControlAt(Vec2 screen);
  // True when any raycast-target graphic is under the point (controls and panels alike):
  // world objects under it should ignore the pointer.
  static bool IsPointerOverControl(Vec2 screen);

  static void PointerMove(Vec2 screen);
  static void PointerDown(Vec2 screen);
  static void PointerUp(Vec2 screen);
  // Down then up at the point (tests, automatic play).
  static void Click(Vec2 screen);
  // The control pressed and not yet released, and the one under the pointer.
  static Selectable* pressed();
  static Selectable* hovered();

  // Keyboard text for the focused input field.
  static InputField* focused();
  static void Focus(InputField* field);
  static void TextInput(std::string_view utf8);
  static void Backspace();
  static void Submit();

  // A new on-screen element: an object with a UIRect under parent.
  static GameObject* CreateElement(std::string_view name, GameObject* parent);

  // Lays out and draws every canvas (RenderSystem calls it).
  static void Draw(RenderSystem& rs);
  // Forgets pointer and focus state (tests).
  static void Reset();
};

}  // namespace velmora
