#include "engine/input/Input.h"

#include "engine/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UI.h"

namespace velmora {

namespace {
InputSystem* Sys() { return InputSystem::Current(); }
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

bool Input::IsPointerOverUI() { return UI::IsPointerOverControl(pointerPosition()); }

void Input::InjectPointerMove(Vec2 screen) { Push(InputSystem::Pending::Kind::Move, screen); }
void Input::InjectPointerDown(Vec2 screen) { Push(InputSystem::Pending::Kind::Down, screen); }
void Input::InjectPointerUp(Vec2 screen) { Push(InputSystem::Pending::Kind::Up, screen); }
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

void Input::HandleSdlEvent(const SDL_Event& e) {
  if (InputSystem* s = Sys()) s->OnSdlEvent(e);
}

void Input::Reset() {
  if (InputSystem* s = Sys()) {
    s->BeforeSceneUnload();
    s->Clear();
  }
}

}  // namespace velmora
