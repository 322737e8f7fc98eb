#pragma once
// Components: behaviour attached to a scene object. The platform calls, in order:
//   Awake (when created, or when its object first becomes active), OnEnable, Start (once,
//   before its first frame), FixedUpdate (each physics tick), Update and LateUpdate (each
//   frame), OnDisable, OnDestroy; plus focus, pause, contact and pointer calls.
// A component gets Update / FixedUpdate / LateUpdate only if it overrides them, and only while
// it is active and enabled and has not set the kind aside (SkipFrameCalls).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace velmora {

class GameObject;
class Transform;

// The kinds of frame call, as bits.
enum class FrameCall : unsigned char { Update = 1, FixedUpdate = 2, LateUpdate = 4 };

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool IsActiveAndEnabled() const;
  bool Destroyed() const { return destroyed_; }
  // The class name it was registered under, if any.
  const std::string& ClassName() const { return className_; }

  template <class T>
  T* GetComponent() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update();
  virtual void FixedUpdate();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  // Once per start of contact between this object's body and another.
  virtual void OnCollisionEnter(GameObject* /*other*/) {}
  // Pointer over this object's collision shape: entered while the primary button is held,
  // pressed, and the release of a press that began here (wherever the pointer is then).
  virtual void OnPointerEnter() {}
  virtual void OnPointerDown() {}
  virtual void OnPointerUp() {}

  // A component with nothing to do in a kind of frame call for a while leaves that call's list,
  // so it costs nothing a frame; it is back from ResumeFrameCalls on, in its place among the
  // others (attach order): called in the pass under way if its turn there is still to come.
  // Whatever could give it work again must resume it.
  void SkipFrameCalls(FrameCall kind);
  void ResumeFrameCalls(FrameCall kind);
  bool SkipsFrameCalls(FrameCall kind) const { return (skipped_ & static_cast<unsigned char>(kind)) != 0; }

  // Timed routines; they end with this component or when its object is deactivated.
  void StartRoutine(Routine r);
  void StopAllRoutines();

  // Named operations, for Invoke by name.
  void RegisterOperation(std::string name, std::function<void()> op);
  bool HasOperation(std::string_view name) const;
  // Runs a named operation after delay seconds of game time (repeatedly, every rate seconds,
  // when rate > 0). An unknown name is logged and ignored.
  void Invoke(std::string_view name, float delay);
  void InvokeRepeating(std::string_view name, float delay, float rate);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool RunOperation(std::string_view name);

 private:
  friend class GameObject;
  friend class World;
  friend class ComponentRegistry;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  unsigned char noCalls_ = 0;   // frame calls found not overridden (FrameCall bits)
  unsigned char skipped_ = 0;   // set aside by SkipFrameCalls
  unsigned char listed_ = 0;    // the frame lists holding it
  bool waitingStart_ = false;   // could not start when its turn came; queued again when it can
  std::uint64_t order_ = 0;     // when it was attached: the order of its start and frame calls
  unsigned routineStops_ = 0;   // bumped by every stop, so a stop inside a first leg counts
  std::string className_;
  std::unordered_map<std::string, std::function<void()>> operations_;
};

// Component classes by name, for a level's behaviour and other data-driven attachment.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static bool Register(std::string name, Factory f);
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Has(std::string_view name);
};

#define VELMORA_REGISTER_COMPONENT(Class)                                                  \
  static const bool velmora_registered_##Class = ::velmora::ComponentRegistry::Register( \
      #Class, [] { return std::unique_ptr<::velmora::Component>(new Class()); })

}  // namespace velmora

#include "engine/GameObject.h"
