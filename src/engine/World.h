#pragma once
// The World owns every scene object and runs the frame:
//   systems' BeginFrame (window events) → pending Starts → physics ticks (FixedUpdate, then the
//   systems' FixedStep) every 0.02 s of game time → systems' PreUpdate (pointer input) → Update
//   → due Invokes → routines → LateUpdate → systems' EndFrame (drawing, bodies shown between
//   their last two physics poses) → delayed destroys →
//   a requested scene load → release of destroyed objects → the frame's log lines written.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"

namespace velmora {

// A backend hooked into the frame: physics, rendering, input, audio.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}
  virtual void FixedStep(float /*dt*/) {}
  virtual void PreUpdate() {}
  // Around the EndFrame calls, in frames where some system draws or looks at the picture as a
  // frame would draw it: what is shown may differ from what game code reads (moving bodies
  // between their physics poses) only in between.
  virtual void BeforeDrawing() {}
  virtual void AfterDrawing() {}
  virtual bool Draws() const { return false; }
  // Looks at the world as it is drawn this frame without drawing it (headless too).
  virtual bool ShowsDrawing() const { return false; }
  virtual void EndFrame() {}
  // Before the objects of the current scene are destroyed for a load.
  virtual void BeforeSceneUnload() {}
};

class World {
 public:
  static World& Get();

  void Frame(float unscaledDt);

  void AddSystem(std::unique_ptr<EngineSystem> system);
  template <class T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  void RemoveSystems();

  // Destroys the objects of the current scene (kept objects stay), or all of them.
  void DestroySceneObjects();
  void DestroyAll();
  // Destroys everything, removes the systems and resets time: a clean slate for tests.
  void Reset();

  void BroadcastFocus(bool hasFocus);
  void BroadcastPause(bool paused);

  size_t ObjectCount() const;
  size_t RoutineCount() const { return routines_.size(); }
  // Calls made while the physics world steps are refused by physics code; this tells them.
  bool InFixedStep() const { return inFixedStep_; }
  // How far game time has gone from the last physics tick towards the next, 0 to 1: where
  // drawing shows a moving body between its last two physics poses.
  float FixedStepShare() const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Tag;
  friend void Destroy(GameObject*, float);
  friend void Destroy(Component*, float);
  World() = default;

  struct RoutineEntry {
    Ref<Component> owner;
    Routine::Handle handle;
    bool stopped = false;  // freed by the routine pass, never while it runs
  };
  struct InvokeEntry {
    Ref<Component> owner;
    std::string name;
    double due;
    float rate;
  };
  struct DelayedDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double due;
  };

  static bool CreatedBefore(const GameObject* a, const GameObject* b);
  static bool AttachedBefore(const Component* a, const Component* b);
  GameObject* NewObject();
  void Register(Component* c);  // right after the component joined its object
  void Awaken(GameObject* obj);
  void Activate(GameObject* obj);
  void Deactivate(GameObject* obj);
  void DestroyNow(GameObject* obj);
  void DestroyNow(Component* c);
  void StopRoutines(Component* c);
  void RunStarts();
  // Back in the start line, in its place, once a component that could not start can.
  void QueueStartIfWaiting(Component* c);
  // Brings the component's places in the frame lists in line with what it should get: a list
  // holds the started, active and enabled components that override its call and do not skip it.
  void Relist(Component* c);
  void CompactFrameLists();
  void RunRoutines();
  void RunInvokes();
  void RunDelayedDestroys();
  void Collect();
  template <class P>
  void DropRoutines(P drop);
  template <class F>
  void RunList(int kind, F call);
  const std::vector<GameObject*>& Live();
  // Objects by tag ("Untagged" is not kept), each list in creation order.
  void Tagged(GameObject* g, const std::string& tag);
  void Untag(GameObject* g, const std::string& tag);
  const std::vector<GameObject*>& WithTag(std::string_view tag) const;

  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, std::vector<GameObject*>, StringHash, std::equal_to<>> tagged_;
  std::uint64_t nextCreated_ = 1;
  // In creation order. Collected objects leave a null behind (their id stays, so the dead of a
  // frame are found by id), and the holes are closed once they are half the list: a frame in
  // which a few objects die costs what they do, not a walk over the field.
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::uint64_t> objectIds_;
  size_t holes_ = 0;
  std::vector<GameObject*> dying_;  // destroyed since the last collect
  std::vector<GameObject*> live_;
  bool liveDirty_ = true;
  std::vector<std::unique_ptr<GameObject>> deadObjects_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::vector<GameObject*> componentsToDrop_;  // objects holding destroyed components
  std::vector<Transform*> teardownChildren_;   // DestroyNow's lists, nested calls above
  std::vector<Component*> teardownComponents_;
  std::vector<Ref<Component>> activateComponents_;  // Activate's, the same way
  std::vector<Ref<GameObject>> activateChildren_;
  // Components that may start, in attach order; those that could not when their turn came wait
  // outside it (Component::waitingStart_), so inactive objects cost nothing per frame.
  std::vector<Component*> pendingStart_;
  std::vector<Component*> nextFrameStarts_;  // became able during a pass, behind its turn
  bool inStartPass_ = false;
  size_t startIndex_ = 0;
  std::uint64_t startCursor_ = 0;  // attach order of the component starting now
  std::uint64_t nextOrder_ = 1;
  // Started components with frame calls, in attach order (Update, FixedUpdate, LateUpdate). One
  // that leaves leaves a hole with its order behind, so it is found and let back in by a binary
  // search, and the list shrinks only when holes are many.
  struct FrameEntry {
    std::uint64_t order;
    Component* component;  // null: left
  };
  struct FrameList {
    std::vector<FrameEntry> entries;
    size_t holes = 0;
  };
  FrameList frameLists_[3];
  // The list being walked (-1: none), the place of the call under way and the end of the pass;
  // an insert during the walk moves both, so nobody is called twice or passed over.
  int walking_ = -1;
  size_t walkAt_ = 0, walkEnd_ = 0;
  std::vector<RoutineEntry> routines_;
  std::vector<InvokeEntry> invokes_;
  std::vector<DelayedDestroy> delayed_;
  std::vector<DelayedDestroy> dueDestroys_;  // kept, so a frame's due destroys do not allocate
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  double fixedAccumulator_ = 0;
  bool inFixedStep_ = false;
  bool drawing_ = false;  // some system draws
  bool needsCollect_ = false;
};

}  // namespace velmora
