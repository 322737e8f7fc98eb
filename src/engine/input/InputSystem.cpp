/*
 * Turns window events and gamepad input into queued entries, then plays them back once per frame
 * into held state, per-frame flags, UI calls and calls on scene components. OnSdlEvent and the
 * gamepad helpers fill queue_; PreUpdate clears last frame's flags, adds due gamepad repeats,
 * swaps the queue out and handles its entries in order. Pointer entries go through HandlePointer,
 * which settles at the press whether the UI or the world owns the pointer until release. The order
 * of entries matters, because a wheel entry uses the position left by the last move and a key
 * entry uses the Shift state left by earlier keys.
 */
#include "engine/input/InputSystem.h"

#include <SDL.h>

#include <cmath>
#include <string>

#include "engine/Component.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "engine/window/Window.h"

namespace velmora {

namespace {
// The instance built last. The destructor clears it only if it still points to itself, so an older
// system that goes after a newer one was built leaves the newer one in place.
InputSystem* gCurrent = nullptr;

// Gives an index into the per-key arrays, or -1 for a key the game does not use. Callers must test
// for -1 before they index or queue.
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
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return static_cast<int>(Key::Shift);
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return static_cast<int>(Key::Control);
    case SDLK_z: return static_cast<int>(Key::Z);
    case SDLK_y: return static_cast<int>(Key::Y);
    case SDLK_s: return static_cast<int>(Key::S);
    default: return -1;
  }
}

// Same contract as MapKey. B and Start share Escape, so with both held, the count in padHeld_
// keeps Escape down until the second is let go.
int MapButton(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(Key::Return);
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
      return static_cast<int>(Key::Escape);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(Key::Up);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(Key::Down);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(Key::Left);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(Key::Right);
    default: return -1;
  }
}

bool IsArrow(int k) {
  return k == static_cast<int>(Key::Left) || k == static_cast<int>(Key::Right) || k == static_cast<int>(Key::Up) ||
         k == static_cast<int>(Key::Down);
}

// A held gamepad direction repeats after this long, then at this interval.
constexpr double kRepeatDelay = 0.4;
constexpr double kRepeatInterval = 0.12;

// Fingers come in 0..1 of the window; the window maps points to screen pixels.
Vec2 FingerPoint(float nx, float ny) {
  int w = 0, h = 0;
  Window::PointSize(w, h);
  return Window::ToScreenPoint(nx * float(w), ny * float(h));
}
}  // namespace

InputSystem::InputSystem() {
  gCurrent = this;
  queue_.reserve(64);
  working_.reserve(64);
  scratch_.reserve(16);
  // Pairs with the Unsubscribe in the destructor; the window's event source would otherwise keep
  // calling into a destroyed object.
  Window::SdlEvents().Subscribe(this, &InputSystem::OnSdlEvent);
  // Gamepads only where there is a window: their events come through its event pump.
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) controllerSubsystem_ = true;
    else Log::Info(std::string("No gamepad support: ") + SDL_GetError());
  }
}

InputSystem::~InputSystem() {
  Window::SdlEvents().Unsubscribe(this, &InputSystem::OnSdlEvent);
  // Controllers are closed before the subsystem that owns them is shut down.
  for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  controllers_.clear();
  if (controllerSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (gCurrent == this) gCurrent = nullptr;
}

InputSystem* InputSystem::Current() { return gCurrent; }

void InputSystem::Queue(const Pending& p) { queue_.push_back(p); }

// Zeroing padHeld_ means that the later release of a button held across the clear finds a count of
// 0 in GamepadKey and queues nothing. Likewise a finger still on the screen is ignored until a new
// finger goes down.
void InputSystem::Clear() {
  queue_.clear();
  held_ = downThisFrame_ = upThisFrame_ = false;
  scroll_ = 0;
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
    keys_[i] = keysDown_[i] = keysUp_[i] = keysRepeated_[i] = false;
    padHeld_[i] = 0;
  }
  stickKey_[0] = stickKey_[1] = -1;
  fingerActive_ = false;
  pressInGap_ = false;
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
      // The first finger down becomes the pointer and others are ignored while it stays. When it
      // lifts, a second finger already down does not take over; the next new touch does.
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
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      float y = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      // The entry carries no point: PreUpdate scrolls at position_, so a move queued ahead of it
      // decides which list gets the notches.
      if (y != 0) Queue({K::Wheel, {}, 0, y});
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int k = MapKey(e.key.keysym.sym);
      if (k < 0) return;
      // The system's key repeat becomes its own kind, so that it reaches GetKeyRepeat without
      // counting as a fresh press.
      if (e.key.repeat) {
        if (e.type == SDL_KEYDOWN) Queue({K::KeyRepeat, {}, k});
        return;
      }
      Queue({e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp, {}, k});
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      OnGamepadEvent(e);
      return;
    default:
      return;
  }
}

void InputSystem::OnGamepadEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index, as SDL_GameControllerOpen expects. For a
      // removed one it is the joystick instance id, which is why the removal below compares ids.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        controllers_.push_back(c);
        const char* name = SDL_GameControllerName(c);
        Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
      }
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
        auto* c = static_cast<SDL_GameController*>(*it);
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which) {
          SDL_GameControllerClose(c);
          controllers_.erase(it);
          Log::Info("Gamepad disconnected");
          // The erase has invalidated the iterator, so the loop must end here.
          break;
        }
      }
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (int k = MapButton(e.cbutton.button); k >= 0) GamepadKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    case SDL_CONTROLLERAXISMOTION: {
      int axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? 1 : -1;
      if (axis < 0) return;
      // Past half way the stick presses an arrow; it lets go again below a third, so a stick
      // resting near the threshold does not chatter.
      const float v = static_cast<float>(e.caxis.value) / 32767.0f;
      // Between the two thresholds want stays equal to held, so nothing changes. For the x axis,
      // 20000 is about 0.61 and presses Right, 13000 is about 0.40 and keeps it, and 10000 is
      // about 0.31 and releases it.
      int held = stickKey_[axis];
      int want = held;
      if (std::fabs(v) >= 0.5f) {
        want = axis == 0 ? static_cast<int>(v < 0 ? Key::Left : Key::Right) : static_cast<int>(v < 0 ? Key::Up : Key::Down);
      } else if (std::fabs(v) < 0.33f) {
        want = -1;
      }
      if (want == held) return;
      // A stick thrown from one side to the other in one event releases the old arrow before it
      // presses the new one, so both are not held at once.
      if (held >= 0) GamepadKey(held, false);
      if (want >= 0) GamepadKey(want, true);
      stickKey_[axis] = want;
      return;
    }
    default:
      return;
  }
}

// Several gamepad inputs (the D-pad and the stick) may hold the same key; it goes up with
// the last of them.
void InputSystem::GamepadKey(int k, bool down) {
  using K = Pending::Kind;
  if (down) {
    // Only the change from 0 to 1 queues a press, and only the change back to 0 a release. D-pad
    // Right then stick Right counts 1, 2 with one KeyDown; letting go of both counts 1, 0 with one
    // KeyUp. A release at 0 is ignored, so the count cannot go negative.
    if (padHeld_[k]++ == 0) {
      Queue({K::KeyDown, {}, k});
      repeatAt_[k] = Time::unscaledTime + kRepeatDelay;
    }
  } else if (padHeld_[k] > 0 && --padHeld_[k] == 0) {
    Queue({K::KeyUp, {}, k});
  }
}

// SDL repeats keyboard keys but not gamepad buttons, so repeats for held arrows are made here.
// Unscaled time keeps them going while the game is paused or slowed.
void InputSystem::RepeatHeldGamepadKeys() {
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    if (padHeld_[k] == 0 || !IsArrow(k) || Time::unscaledTime < repeatAt_[k]) continue;
    // The next repeat counts from now, not from when this one was due, so a long frame gives one
    // repeat and not a burst. An arrow pressed at 10.0 s repeats at the first frame from 10.4 s,
    // then at least 0.12 s later.
    repeatAt_[k] = Time::unscaledTime + kRepeatInterval;
    Queue({Pending::Kind::KeyRepeat, {}, k});
  }
}

void InputSystem::HandleKeyDown(int k, bool repeat) {
  // Only the arrows and Tab step through things when held.
  if (repeat && !IsArrow(k) && k != static_cast<int>(Key::Tab)) return;
  const bool shift = keys_[static_cast<int>(Key::Shift)];
  // Shift itself is not offered to the UI; it goes along as a modifier of the other keys.
  const bool used = k != static_cast<int>(Key::Shift) && UI::HandleKey(static_cast<Key>(k), shift);
  if (repeat) {
    // A repeat counts only for a key known to be held, so one that arrives after Clear does not
    // show.
    if (!used && keys_[k]) keysRepeated_[k] = true;
    return;
  }
  // A press the UI used still marks the key as held, so GetKey and the later GetKeyUp report it;
  // only GetKeyDown hides it. This line must read keys_ before the next one sets it.
  keysDown_[k] = !keys_[k] && !used;
  keys_[k] = true;
}

void InputSystem::PreUpdate() {
  downThisFrame_ = upThisFrame_ = false;
  scroll_ = 0;
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) keysDown_[i] = keysUp_[i] = keysRepeated_[i] = false;
  // Runs before the swap, so that repeats due now are handled in this frame.
  RepeatHeldGamepadKeys();
  // working_ was left empty by the last pass, so queue_ becomes an empty vector with its storage
  // kept. Input queued by a handler during the loop lands there and waits for the next frame,
  // which keeps the loop's iterators valid.
  working_.swap(queue_);
  // Frames without a physics tick (or a paused game) would otherwise pick against stale shapes.
  if (held_ || !working_.empty()) Physics::SyncTransforms();
  bool moved = false;
  for (const Pending& p : working_) {
    switch (p.kind) {
      case Pending::Kind::KeyDown:
        HandleKeyDown(p.key, false);
        break;
      case Pending::Kind::KeyRepeat:
        HandleKeyDown(p.key, true);
        break;
      case Pending::Kind::KeyUp:
        // A release counts only if the key was held, so a stray KeyUp reports nothing.
        keysUp_[p.key] = keys_[p.key];
        keys_[p.key] = false;
        break;
      case Pending::Kind::Wheel:
        if (!UI::Scroll(position_, p.amount)) scroll_ += p.amount;
        break;
      default:
        moved = true;
        HandlePointer(p);
    }
  }
  working_.clear();
  // Without a pointer entry the UI still gets the last position, so its hover follows controls
  // that moved or appeared under a resting pointer.
  if (!moved) UI::PointerMove(position_);
  UI::UpdateFocus();
  // Things move under a pointer that stands still.
  if (held_ && !uiCaptured_) TrackHover(position_);
}

// Drops what refers to objects of the old scene but leaves held_ alone, since the button may still
// be down. A press carried across the change can still give OnPointerEnter in the new scene, but
// with pressed_ empty and pressInGap_ off its release goes to no object.
void InputSystem::BeforeSceneUnload() {
  hovered_.Reset();
  pressed_.Reset();
  uiCaptured_ = false;
  pressInGap_ = false;
  UI::DropFocus();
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
      // Ownership is settled before the UI handles the press, so what the UI does in response
      // cannot change who owns it.
      uiCaptured_ = UI::ControlAt(p.point) != nullptr;
      UI::PointerDown(p.point);
      GameObject* target = uiCaptured_ ? nullptr : WorldTargetAt(p.point);
      pressed_ = target;
      // Marking the pressed object as hovered too keeps TrackHover from sending it OnPointerEnter
      // right after OnPointerDown.
      hovered_ = target;
      pressInGap_ = !uiCaptured_ && !target;
      Deliver(target, Call::Down);
      break;
    }
    case Pending::Kind::Up: {
      if (!held_) break;
      held_ = false;
      upThisFrame_ = true;
      UI::PointerUp(p.point);
      // The target is taken out and the press state cleared before delivery, so the handler runs
      // with the press already over.
      GameObject* target = pressed_.Get();
      pressed_.Reset();
      hovered_.Reset();
      uiCaptured_ = false;
      pressInGap_ = false;
      Deliver(target, Call::Up);
      break;
    }
    default:
      break;
  }
}

// The nearest ray hit within the far plane, or null where a control covers the point, no main
// camera exists, or the point lies outside a clipping camera's rectangle.
GameObject* InputSystem::WorldTargetAt(Vec2 screen) {
  if (UI::ControlAt(screen)) return nullptr;
  Camera* cam = Camera::Main();
  if (!cam || (cam->Clips() && !cam->clipRect.Contains(screen))) return nullptr;
  Ray ray = cam->ScreenPointToRay(screen);
  RaycastHit hit;
  if (!Physics::Raycast(ray.origin, ray.direction, cam->farClipPlane, hit)) return nullptr;
  return hit.gameObject;
}

void InputSystem::TrackHover(Vec2 screen) {
  GameObject* target = WorldTargetAt(screen);
  // Enter is sent on a change of object only. Press on A, slide to B and back to A: B gets Enter,
  // then A gets Enter, and the release still goes to A.
  if (target == hovered_.Get()) return;
  hovered_ = target;
  // A press that began between objects belongs to the first one the slide reaches, so that its
  // release is not lost.
  if (pressInGap_ && target) {
    pressed_ = target;
    pressInGap_ = false;
  }
  Deliver(target, Call::Enter);
}

void InputSystem::Deliver(GameObject* obj, Call call) {
  if (!obj || obj->Destroyed() || !obj->ActiveInHierarchy()) return;
  // The components are copied first, because a handler may add or remove some and upset a loop
  // over the object's own list. Each is tested again before its call, since an earlier handler may
  // have disabled or destroyed it.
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
