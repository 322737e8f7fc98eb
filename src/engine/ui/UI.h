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
//
// Keyboard and gamepad: one control at a time has the focus, drawn with a frame while the
// keyboard or a gamepad was used last (a pointer move or press hides it). Only controls the
// player can reach take it: navigable, interactable, and not covered by anything that catches
// the pointer (a dialog's dimmed backdrop covers what is under it), so the focus stays inside
// the top dialog. Tab and Shift+Tab go through them in reading order (rows top to bottom,
// each left to right), the arrows to the nearest one that way, Enter and Space press the
// focused one, and Esc presses the reachable backAction control. When a dialog comes up, its
// defaultFocus control (else its first) takes the focus.
//
// Game code that moves something of its own with the arrows (a cursor over the world) says
// so with SetWorldNavigation: while nothing is focused, the arrows, Enter and Space are then
// left to it, and Tab past the last control gives the focus back to it. Switching it on drops
// the focus, so that the world has the arrows at once when the dialog over it goes.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace velmora {

class GameObject;
class Graphic;
class InputField;
class RenderSystem;
class Selectable;
enum class Key;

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

  // Mouse wheel notches at a point: the scroll view under it moves. False when there is none
  // (the notches are then the world's, see Input::GetScroll).
  static bool Scroll(Vec2 screen, float notches);

  // The keyboard focus.
  static Selectable* focusedControl();
  // Also shows the focus frame (the keyboard is in use).
  static void SetFocusedControl(Selectable* s);
  static bool FocusVisible();
  // Shows or hides the focus frame; pointer input hides it.
  static void SetFocusVisible(bool visible);
  // The controls that can take the focus now, in reading order.
  static std::vector<Selectable*> NavigableControls();
  // A control that the player can reach now (see above); controls inside a scroll view count
  // while their view can be reached, wherever they are scrolled to.
  static bool Reachable(const Selectable* s);
  enum class Move { Next, Previous, Left, Right, Up, Down };
  // Moves the focus; false when there is nowhere to go.
  static bool Navigate(Move move);
  // Presses the focused control; false when there is none or it refused.
  static bool PressFocused();
  // Presses the reachable backAction control drawn last; false when there is none.
  static bool Back();
  static void SetWorldNavigation(bool on);
  static bool WorldNavigation();
  // A key going down, from the input system: answers true when the overlay used it (focus
  // moves, presses, back), so that the game does not see it as well.
  static bool HandleKey(Key key, bool shift);
  // Once a frame after input: gives the focus to the top dialog's default control when the
  // focused one can no longer be reached.
  static void UpdateFocus();
  // A scene is going: no focus and no world navigation (whether the focus shows is kept).
  static void DropFocus();

  // A new on-screen element: an object with a UIRect under parent.
  static GameObject* CreateElement(std::string_view name, GameObject* parent);

  // Lays out and draws every canvas (RenderSystem calls it).
  static void Draw(RenderSystem& rs);
  // Forgets pointer and focus state (tests, scene loads).
  static void Reset();
};

}  // namespace velmora
