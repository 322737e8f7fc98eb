#pragma once
// Pointer and keys as the game reads them. Mouse and touch are one pointer: the primary mouse
// button and the first finger down both drive it (touch events SDL synthesises from the mouse,
// and mouse events it synthesises from touch, are dropped so nothing arrives twice).
//
// Everything that arrives (window events through HandleSdlEvent, test and automatic-player
// injections) is queued and handled in the frame's PreUpdate, in arrival order, by the
// InputSystem; Update then sees this frame's presses and releases. Screen points are pixels
// of the drawable area, origin bottom-left, y up (see Camera.h).
//
// Hand-off with the window: InputSystem subscribes Input::HandleSdlEvent to
// Window::SdlEvents(), so the window's event pump is the only reader of the SDL queue.
//
// Keys go to the on-screen overlay first (UI::HandleKey: focus moves, presses, Esc on a
// dialog); a press the overlay used does not show in GetKeyDown. Gamepads (SDL's game
// controller support) act as keys: the D-pad and the left stick are the arrows, A is Return,
// B is Escape and Start is Escape too (pause in play, back out of a dialog).
#include "engine/Math.h"

union SDL_Event;

namespace velmora {

enum class Key {
  Escape,  // also the back key of a phone keyboard (AC Back)
  Return,
  Space,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
  Shift,
  Control,
  // Letters, for the shortcuts held with Control (Ctrl+Z); typed text comes as text.
  Z,
  Y,
  S,
  Count
};

enum class GamepadButton { A, B, Start, DpadUp, DpadDown, DpadLeft, DpadRight };
enum class GamepadAxis { LeftX, LeftY };

class Input {
 public:
  // The pointer's last screen position.
  static Vec2 pointerPosition();
  // The primary button (or a finger) is held.
  static bool GetPointer();
  // The pointer went down / up during this frame's input pass.
  static bool GetPointerDown();
  static bool GetPointerUp();

  static bool GetKey(Key key);
  // The key went down this frame (key repeat does not count).
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  // Down this frame, or repeating while held (the keyboard's repeat, a gamepad held over
  // 0.4 s): for stepping through things.
  static bool GetKeyRepeat(Key key);

  // Wheel notches this frame that no on-screen list took (positive: away from the player), for
  // things in the world that scroll.
  static float GetScroll();

  // An on-screen element that catches the pointer (a control or a panel) is under the
  // pointer's position.
  static bool IsPointerOverUI();

  // Queued like window events: the pointer moves to / is pressed at / is released at a screen
  // point. A press or release implies a move there first.
  static void InjectPointerMove(Vec2 screen);
  static void InjectPointerDown(Vec2 screen);
  static void InjectPointerUp(Vec2 screen);
  // Down then up at the point in one frame.
  static void InjectClick(Vec2 screen);
  static void InjectKeyDown(Key key);
  static void InjectKeyUp(Key key);
  // Wheel notches at a screen point (positive: away from the player).
  static void InjectScroll(Vec2 screen, float notches);
  // Gamepad input as SDL would deliver it (axis values -1..1, y down), through the same
  // translation as real devices.
  static void InjectGamepadButton(GamepadButton button, bool down);
  static void InjectGamepadAxis(GamepadAxis axis, float value);

  // Translates and queues one SDL event; events that are not input are ignored.
  static void HandleSdlEvent(const SDL_Event& e);

  // Drops queued events and held state (tests, focus loss).
  static void Reset();
};

}  // namespace velmora
