#pragma once
// Handles the queued input in PreUpdate: updates what Input reports, hands the pointer to the
// on-screen controls (UI) and delivers pointer calls to scene objects under it, found with the
// main camera's ray and Physics::Raycast on the collider's object:
//   OnPointerDown  - pressed over the object;
//   OnPointerEnter - the object came under the pointer while the button is held (not for the
//                    object the press landed on, which gets OnPointerDown instead);
//   OnPointerUp    - released, to the object where the press began, wherever the pointer is;
//                    a press that began over no object belongs to the first object the held
//                    pointer then comes onto.
// Over an interactable on-screen control the control takes the pointer and the world gets
// nothing; a press that a control took keeps the world out until its release.
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/World.h"
#include "engine/input/Input.h"

union SDL_Event;

namespace velmora {

class Component;

class InputSystem : public EngineSystem {
 public:
  InputSystem();
  ~InputSystem() override;

  static InputSystem* Current();

  void PreUpdate() override;
  void BeforeSceneUnload() override;

  // Used by Input; not for game code.
  struct Pending {
    enum class Kind { Move, Down, Up, KeyDown, KeyUp, KeyRepeat, Wheel } kind;
    Vec2 point{};
    int key = 0;
    float amount = 0;
  };
  void Queue(const Pending& p);
  void OnSdlEvent(const SDL_Event& e);
  // Drops queued events and held state.
  void Clear();

 private:
  void HandlePointer(const Pending& p);
  void HandleKeyDown(int key, bool repeat);
  void OnGamepadEvent(const SDL_Event& e);
  void GamepadKey(int key, bool down);
  void RepeatHeldGamepadKeys();
  GameObject* WorldTargetAt(Vec2 screen);
  void TrackHover(Vec2 screen);
  enum class Call { Enter, Down, Up };
  void Deliver(GameObject* obj, Call call);

  friend class Input;
  Vec2 position_{};
  bool held_ = false, downThisFrame_ = false, upThisFrame_ = false;
  float scroll_ = 0;  // wheel notches this frame no on-screen list took
  bool keys_[static_cast<int>(Key::Count)] = {};
  bool keysDown_[static_cast<int>(Key::Count)] = {};
  bool keysUp_[static_cast<int>(Key::Count)] = {};
  bool keysRepeated_[static_cast<int>(Key::Count)] = {};

  std::vector<Pending> queue_;
  std::vector<Pending> working_;
  std::vector<Component*> scratch_;
  Ref<GameObject> hovered_;
  Ref<GameObject> pressed_;
  bool uiCaptured_ = false;
  bool pressInGap_ = false;  // pressed over no object, and nothing reached since
  long primaryFinger_ = -1;
  bool fingerActive_ = false;

  // Gamepads: the open controllers, what each stick direction holds down, and when a held
  // direction repeats next.
  std::vector<void*> controllers_;  // SDL_GameController*
  bool controllerSubsystem_ = false;
  int stickKey_[2] = {-1, -1};  // per axis (x, y): the arrow held, or -1
  int padHeld_[static_cast<int>(Key::Count)] = {};  // how many gamepad inputs hold each key
  double repeatAt_[static_cast<int>(Key::Count)] = {};
};

}  // namespace velmora
