#include "engine/input/InputSystem.h"

#include <SDL.h>

#include "engine/Component.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "engine/window/Window.h"

namespace velmora {

namespace {
InputSystem* gCurrent = nullptr;

int MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return static_cast<int>(Key::Escape);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return static_cast<int>(Key::Return);
    case SDLK_SPACE: return static_cast<int>(Key::Space);
    case SDLK_BACKSPACE: return static_cast<int>(Key::Backspace);
    case SDLK_TAB: return static_cast<int>(Key::Tab);
    case SDLK_LEFT: return static_cast<int>(Key::Left);
    case SDLK_RIGHT: return static_cast<int>(Key::Right);
    case SDLK_UP: return static_cast<int>(Key::Up);
    case SDLK_DOWN: return static_cast<int>(Key::Down);
    default: return -1;
  }
}

// Fingers come in 0..1 of the window; the window maps points to screen pixels.
Vec2 FingerPoint(float nx, float ny) {
  int w = Screen::width, h = Screen::height;
  if (Window* win = Window::Current(); win && win->sdl()) SDL_GetWindowSize(win->sdl(), &w, &h);
  return Window::ToScreenPoint(nx * float(w), ny * float(h));
}
}  // namespace

InputSystem::InputSystem() {
  gCurrent = this;
  queue_.reserve(64);
  working_.reserve(64);
  scratch_.reserve(16);
  Window::SdlEvents().Subscribe(this, &InputSystem::OnSdlEvent);
}

InputSystem::~InputSystem() {
  Window::SdlEvents().Unsubscribe(this, &InputSystem::OnSdlEvent);
  if (gCurrent == this) gCurrent = nullptr;
}

InputSystem* InputSystem::Current() { return gCurrent; }

void InputSystem::Queue(const Pending& p) { queue_.push_back(p); }

void InputSystem::Clear() {
  queue_.clear();
  held_ = downThisFrame_ = upThisFrame_ = false;
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) keys_[i] = keysDown_[i] = keysUp_[i] = false;
  fingerActive_ = false;
}

void InputSystem::OnSdlEvent(const SDL_Event& e) {
  using K = Pending::Kind;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      Queue({K::Move, Window::ToScreenPoint(float(e.motion.x), float(e.motion.y))});
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      Queue({e.type == SDL_MOUSEBUTTONDOWN ? K::Down : K::Up,
             Window::ToScreenPoint(float(e.button.x), float(e.button.y))});
      return;
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || fingerActive_) return;
      fingerActive_ = true;
      primaryFinger_ = long(e.tfinger.fingerId);
      Queue({K::Down, FingerPoint(e.tfinger.x, e.tfinger.y)});
      return;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !fingerActive_ || long(e.tfinger.fingerId) != primaryFinger_)
        return;
      if (e.type == SDL_FINGERUP) fingerActive_ = false;
      Queue({e.type == SDL_FINGERUP ? K::Up : K::Move, FingerPoint(e.tfinger.x, e.tfinger.y)});
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return;
      int k = MapKey(e.key.keysym.sym);
      if (k >= 0) Queue({e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp, {}, k});
      return;
    }
    default:
      return;
  }
}

void InputSystem::PreUpdate() {
  downThisFrame_ = upThisFrame_ = false;
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) keysDown_[i] = keysUp_[i] = false;
  working_.swap(queue_);
  // Frames without a physics tick (or a paused game) would otherwise pick against stale shapes.
  if (held_ || !working_.empty()) Physics::SyncTransforms();
  bool moved = false;
  for (const Pending& p : working_) {
    switch (p.kind) {
      case Pending::Kind::KeyDown:
        keysDown_[p.key] = !keys_[p.key];
        keys_[p.key] = true;
        break;
      case Pending::Kind::KeyUp:
        keysUp_[p.key] = keys_[p.key];
        keys_[p.key] = false;
        break;
      default:
        moved = true;
        HandlePointer(p);
    }
  }
  working_.clear();
  if (!moved) UI::PointerMove(position_);
  // Things move under a pointer that stands still.
  if (held_ && !uiCaptured_) TrackHover(position_);
}

void InputSystem::BeforeSceneUnload() {
  hovered_.Reset();
  pressed_.Reset();
  uiCaptured_ = false;
}

void InputSystem::HandlePointer(const Pending& p) {
  position_ = p.point;
  switch (p.kind) {
    case Pending::Kind::Move:
      UI::PointerMove(p.point);
      if (held_ && !uiCaptured_) TrackHover(p.point);
      break;
    case Pending::Kind::Down: {
      if (held_) {  // a second press without a release: treat as a move
        UI::PointerMove(p.point);
        break;
      }
      held_ = true;
      downThisFrame_ = true;
      uiCaptured_ = UI::ControlAt(p.point) != nullptr;
      UI::PointerDown(p.point);
      GameObject* target = uiCaptured_ ? nullptr : WorldTargetAt(p.point);
      pressed_ = target;
      hovered_ = target;
      Deliver(target, Call::Down);
      break;
    }
    case Pending::Kind::Up: {
      if (!held_) break;
      held_ = false;
      upThisFrame_ = true;
      UI::PointerUp(p.point);
      GameObject* target = pressed_.Get();
      pressed_.Reset();
      hovered_.Reset();
      uiCaptured_ = false;
      Deliver(target, Call::Up);
      break;
    }
    default:
      break;
  }
}

GameObject* InputSystem::WorldTargetAt(Vec2 screen) {
  if (UI::ControlAt(screen)) return nullptr;
  Camera* cam = Camera::Main();
  if (!cam) return nullptr;
  Ray ray = cam->ScreenPointToRay(screen);
  RaycastHit hit;
  if (!Physics::Raycast(ray.origin, ray.direction, cam->farClipPlane, hit)) return nullptr;
  return hit.gameObject;
}

void InputSystem::TrackHover(Vec2 screen) {
  GameObject* target = WorldTargetAt(screen);
  if (target == hovered_.Get()) return;
  hovered_ = target;
  Deliver(target, Call::Enter);
}

void InputSystem::Deliver(GameObject* obj, Call call) {
  if (!obj || obj->Destroyed() || !obj->ActiveInHierarchy()) return;
  scratch_.clear();
  for (auto& c : obj->Components())
    if (c->Alive() && c->enabled()) scratch_.push_back(c.get());
  // A handler may destroy the object or its components; those read destroyed, not freed.
  for (Component* c : scratch_) {
    if (c->Destroyed() || !c->enabled()) continue;
    switch (call) {
      case Call::Enter: c->OnPointerEnter(); break;
      case Call::Down: c->OnPointerDown(); break;
      case Call::Up: c->OnPointerUp(); break;
    }
  }
}

}  // namespace velmora
