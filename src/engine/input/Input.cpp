/*
 * Gives the game static access to the current InputSystem: the getters read state that its
 * PreUpdate has settled, and the injectors queue events that a later PreUpdate handles together
 * with real ones. With no system the state getters answer false or zero; injected pointer, key and
 * wheel events are dropped with a warning, gamepad ones silently.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UI.h"

namespace velmora {

namespace {
InputSystem* Sys() { return InputSystem::Current(); }
// Gives -1 for values outside the enum's keys, Key::Count included. Callers test for it because
// the result goes straight into per-key arrays.
int Index(Key k) {
  int i = static_cast<int>(k);
  return i >= 0 && i < static_cast<int>(Key::Count) ? i : -1;
}
void Push(InputSystem::Pending::Kind kind, Vec2 p, int key = 0) {
  if (InputSystem* s = Sys()) {
    s->Queue({kind, p, key});
    return;
  }
  Log::Warning("Input: no input system; injected event dropped");
}
}  // namespace

Vec2 Input::pointerPosition() { return Sys() ? Sys()->position_ : Vec2{}; }
bool Input::GetPointer() { return Sys() && Sys()->held_; }
bool Input::GetPointerDown() { return Sys() && Sys()->downThisFrame_; }
bool Input::GetPointerUp() { return Sys() && Sys()->upThisFrame_; }

bool Input::GetKey(Key key) {
  int i = Index(key);
  return i >= 0 && Sys() && Sys()->keys_[i];
}
bool Input::GetKeyDown(Key key) {
  int i = Index(key);
  return i >= 0 && Sys() && Sys()->keysDown_[i];
}
bool Input::GetKeyUp(Key key) {
  int i = Index(key);
  return i >= 0 && Sys() && Sys()->keysUp_[i];
}

bool Input::GetKeyRepeat(Key key) {
  int i = Index(key);
  return i >= 0 && Sys() && (Sys()->keysDown_[i] || Sys()->keysRepeated_[i]);
}

float Input::GetScroll() { return Sys() ? Sys()->scroll_ : 0; }

bool Input::IsPointerOverUI() { return UI::IsPointerOverControl(pointerPosition()); }

void Input::InjectPointerMove(Vec2 screen) { Push(InputSystem::Pending::Kind::Move, screen); }
void Input::InjectPointerDown(Vec2 screen) { Push(InputSystem::Pending::Kind::Down, screen); }
void Input::InjectPointerUp(Vec2 screen) { Push(InputSystem::Pending::Kind::Up, screen); }
// Both are handled in one PreUpdate, so that frame can report down and up together while
// GetPointer is already false.
void Input::InjectClick(Vec2 screen) {
  InjectPointerDown(screen);
  InjectPointerUp(screen);
}
void Input::InjectKeyDown(Key key) {
  if (Index(key) >= 0) Push(InputSystem::Pending::Kind::KeyDown, {}, Index(key));
}
void Input::InjectKeyUp(Key key) {
  if (Index(key) >= 0) Push(InputSystem::Pending::Kind::KeyUp, {}, Index(key));
}

void Input::InjectScroll(Vec2 screen, float notches) {
  // The wheel acts at the pointer's current position, so a move to the point is queued ahead of
  // it.
  if (InputSystem* s = Sys()) {
    InputSystem::Pending p{InputSystem::Pending::Kind::Move, screen};
    s->Queue(p);
    p.kind = InputSystem::Pending::Kind::Wheel;
    p.amount = notches;
    s->Queue(p);
    return;
  }
  Log::Warning("Input: no input system; injected event dropped");
}

// Builds an SDL event instead of queueing a key, so that button mapping and hold counting apply as
// for a device.
void Input::InjectGamepadButton(GamepadButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  switch (button) {
    case GamepadButton::A: e.cbutton.button = SDL_CONTROLLER_BUTTON_A; break;
    case GamepadButton::B: e.cbutton.button = SDL_CONTROLLER_BUTTON_B; break;
    case GamepadButton::Start: e.cbutton.button = SDL_CONTROLLER_BUTTON_START; break;
    case GamepadButton::DpadUp: e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_UP; break;
    case GamepadButton::DpadDown: e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_DOWN; break;
    case GamepadButton::DpadLeft: e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT; break;
    case GamepadButton::DpadRight: e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_RIGHT; break;
  }
  HandleSdlEvent(e);
}

void Input::InjectGamepadAxis(GamepadAxis axis, float value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis == GamepadAxis::LeftX ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY;
  // 32767 is also the divisor in OnGamepadEvent, so 1 and -1 read back exactly.
  e.caxis.value = static_cast<Sint16>(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
  HandleSdlEvent(e);
}

void Input::HandleSdlEvent(const SDL_Event& e) {
  if (InputSystem* s = Sys()) s->OnSdlEvent(e);
}

void Input::Reset() {
  // Both calls are needed: the first lets go of the pressed and hovered objects, the second
  // empties the queue and clears held state. The pointer position is kept.
  if (InputSystem* s = Sys()) {
    s->BeforeSceneUnload();
    s->Clear();
  }
}

}  // namespace velmora
