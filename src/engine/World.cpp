#include "engine/World.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/SortedInsert.h"
#include "engine/Time.h"

namespace velmora {

World& World::Get() {
  static World w;
  return w;
}

GameObject* World::NewObject() {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject()));
  objects_.back()->created_ = nextCreated_++;
  objectIds_.push_back(objects_.back()->created_);
  liveDirty_ = true;
  return objects_.back().get();
}

bool World::CreatedBefore(const GameObject* a, const GameObject* b) { return a->created_ < b->created_; }

void World::Tagged(GameObject* g, const std::string& tag) {
  InsertSorted(tagged_[tag], g, CreatedBefore);
}

void World::Untag(GameObject* g, const std::string& tag) {
  auto it = tagged_.find(tag);
  if (it == tagged_.end()) return;
  auto& list = it->second;
  auto at = std::lower_bound(list.begin(), list.end(), g, CreatedBefore);
  if (at != list.end() && *at == g) list.erase(at);
}

const std::vector<GameObject*>& World::WithTag(std::string_view tag) const {
  static const std::vector<GameObject*> none;
  auto it = tagged_.find(tag);
  return it == tagged_.end() ? none : it->second;
}

const std::vector<GameObject*>& World::Live() {
  if (liveDirty_) {
    live_.clear();
    for (auto& o : objects_)
      if (o && !o->destroyed_) live_.push_back(o.get());
    liveDirty_ = false;
  }
  return live_;
}

size_t World::ObjectCount() const {
  return objects_.size() - holes_ - dying_.size();
}

void World::Register(Component* c) {
  GameObject* g = c->owner_;
  if (g->destroyed_) {
    // Attached to an object that is being destroyed: it never runs, and it is freed with
    // the object at the end of the frame.
    c->destroyed_ = true;
    c->MarkDestroyed();
    return;
  }
  c->order_ = nextOrder_++;
  pendingStart_.push_back(c);
  if (g->ActiveInHierarchy()) {
    c->awoken_ = true;
    c->Awake();
    if (c->Alive() && c->enabled_ && g->ActiveInHierarchy() && !c->enabledCalled_) {
      c->enabledCalled_ = true;
      c->OnEnable();
    }
  }
}

// Components on objects that were inactive when attached wake on first activation. Each call
// may change the hierarchy again, so every step re-checks that the object is still active.
void World::Activate(GameObject* obj) {
  // On a stack shared by the nested calls, as in DestroyNow.
  const size_t base = activateComponents_.size();
  for (auto& c : obj->components_) activateComponents_.emplace_back(c.get());
  const size_t end = activateComponents_.size();
  for (size_t i = base; i < end; ++i) {
    Component* c = activateComponents_[i].Get();
    if (!c || !obj->ActiveInHierarchy()) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->Alive() && c->enabled_ && !c->enabledCalled_ && obj->ActiveInHierarchy()) {
      c->enabledCalled_ = true;
      c->OnEnable();
    }
    if (c->Alive()) {
      Relist(c);
      QueueStartIfWaiting(c);
    }
  }
  activateComponents_.resize(base);
  const size_t childBase = activateChildren_.size();
  for (Transform* t : obj->transform_.Children()) activateChildren_.emplace_back(t->gameObject());
  const size_t childEnd = activateChildren_.size();
  for (size_t i = childBase; i < childEnd; ++i)
    if (GameObject* g = activateChildren_[i].Get(); g && g->ActiveInHierarchy()) Activate(g);
  activateChildren_.resize(childBase);
}

void World::Deactivate(GameObject* obj) {
  std::vector<Ref<Component>> comps;
  comps.reserve(obj->components_.size());
  for (auto& c : obj->components_) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.Get();
    if (!c) continue;
    StopRoutines(c);
    Relist(c);
    if (c->enabledCalled_ && !obj->ActiveInHierarchy()) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  std::vector<Ref<GameObject>> children;
  for (Transform* t : obj->transform_.Children()) children.emplace_back(t->gameObject());
  for (auto& r : children)
    if (GameObject* g = r.Get(); g && g->activeSelf_ && !g->ActiveInHierarchy()) Deactivate(g);
}

void World::DestroyNow(Component* c) {
  if (c->destroyed_) return;
  c->destroyed_ = true;
  Relist(c);
  StopRoutines(c);
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  c->MarkDestroyed();
  // It leaves its object's list at the end of the frame, so a caller walking Components()
  // is never pulled out from under.
  componentsToDrop_.push_back(c->owner_);
  needsCollect_ = true;
}

void World::DestroyNow(GameObject* obj) {
  if (obj->destroyed_) return;
  bool wasActive = obj->ActiveInHierarchy();
  // Marked first: a Destroy, child or component added from an OnDestroy below sees a dying
  // object instead of starting a second teardown.
  obj->destroyed_ = true;
  dying_.push_back(obj);
  liveDirty_ = true;
  needsCollect_ = true;
  // Children first, so a child's OnDestroy can still see its parent. The lists walked here
  // live on one stack shared by the nested teardowns (each takes its part off at the end), so
  // a steady stream of objects going does not allocate; indices, as a nested call may grow it.
  const size_t childBase = teardownChildren_.size();
  for (Transform* t : obj->transform_.Children()) teardownChildren_.push_back(t);
  const size_t childEnd = teardownChildren_.size();
  for (size_t i = childBase; i < childEnd; ++i) DestroyNow(teardownChildren_[i]->gameObject());
  teardownChildren_.resize(childBase);
  const size_t base = teardownComponents_.size();
  for (auto& c : obj->components_) teardownComponents_.push_back(c.get());
  const size_t end = teardownComponents_.size();
  for (size_t i = base; i < end; ++i) {
    Component* c = teardownComponents_[i];
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    Relist(c);
    StopRoutines(c);
    if (wasActive && c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  // Siblings stay reachable until every OnDestroy has run.
  for (size_t i = base; i < end; ++i)
    if (Component* c = teardownComponents_[i]; c->awoken_ && c->Alive()) c->OnDestroy();
  for (size_t i = base; i < end; ++i) teardownComponents_[i]->MarkDestroyed();
  teardownComponents_.resize(base);
  // Components stay in the list (reading destroyed) and are freed with the object.
  obj->MarkDestroyed();
  for (Transform* t : obj->transform_.children_) t->parent_ = nullptr;
  obj->transform_.children_.clear();
  obj->transform_.DetachFromParent();
}

void World::StopRoutines(Component* c) {
  ++c->routineStops_;
  for (auto& r : routines_)
    if (r.handle && r.owner.Get() == c) r.stopped = true;
}

bool World::AttachedBefore(const Component* a, const Component* b) { return a->order_ < b->order_; }

void World::RunStarts() {
  // In attach order. A Start may attach components, which join this pass at the end, or make a
  // waiting one able to start: it joins this pass if its turn is still to come, else the next.
  inStartPass_ = true;
  for (startIndex_ = 0; startIndex_ < pendingStart_.size(); ++startIndex_) {
    Component* c = std::exchange(pendingStart_[startIndex_], nullptr);
    if (!c->Alive() || c->started_) continue;
    if (!c->IsActiveAndEnabled()) {
      c->waitingStart_ = true;
      continue;
    }
    c->started_ = true;
    startCursor_ = c->order_;
    Relist(c);
    c->Start();
  }
  inStartPass_ = false;
  pendingStart_.clear();
  pendingStart_.swap(nextFrameStarts_);
}

void World::QueueStartIfWaiting(Component* c) {
  if (!c->waitingStart_ || c->started_ || !c->IsActiveAndEnabled()) return;
  c->waitingStart_ = false;
  if (inStartPass_ && c->order_ < startCursor_) {
    InsertSorted(nextFrameStarts_, c, AttachedBefore);
    return;
  }
  // Outside a pass the line holds no gaps; inside one, only what is still to come counts.
  InsertSorted(pendingStart_, c, AttachedBefore, inStartPass_ ? startIndex_ + 1 : 0);
}

void World::Relist(Component* c) {
  const bool callable = c->started_ && !c->destroyed_ && c->enabled_ && c->owner_->ActiveInHierarchy();
  for (int kind = 0; kind < 3; ++kind) {
    const auto bit = static_cast<unsigned char>(1u << kind);
    const bool wanted = callable && !((c->noCalls_ | c->skipped_) & bit);
    if (wanted == ((c->listed_ & bit) != 0)) continue;
    FrameList& list = frameLists_[kind];
    auto at = std::lower_bound(list.entries.begin(), list.entries.end(), c->order_,
                               [](const FrameEntry& e, std::uint64_t order) { return e.order < order; });
    const bool placeKept = at != list.entries.end() && at->order == c->order_;
    if (!wanted) {
      if (placeKept) {
        at->component = nullptr;
        ++list.holes;
      }
    } else if (placeKept) {
      at->component = c;
      --list.holes;
    } else {
      const auto index = static_cast<size_t>(at - list.entries.begin());
      list.entries.insert(at, {c->order_, c});
      if (walking_ == kind) {
        // Ahead of the call under way, or still to come in this pass.
        if (index <= walkAt_) ++walkAt_;
        ++walkEnd_;
      }
    }
    c->listed_ ^= bit;
  }
}

void World::CompactFrameLists() {
  if (walking_ >= 0) return;
  for (FrameList& list : frameLists_) {
    // A hole costs a pass a read; closing them costs a walk over the list.
    if (list.holes <= 16 || list.holes * 4 <= list.entries.size()) continue;
    std::erase_if(list.entries, [](const FrameEntry& e) { return !e.component; });
    list.holes = 0;
  }
}


void World::RunRoutines() {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    Routine::Handle h = routines_[i].handle;
    if (!h) continue;
    Component* owner = routines_[i].owner.Get();
    if (routines_[i].stopped || !owner || !owner->gameObject()->ActiveInHierarchy()) {
      routines_[i].handle = {};
      Routine::DestroyChain(h);
      continue;
    }
    bool done = Routine::Step(h);
    // The step may have stopped this routine (StopAllRoutines, destroy) or grown the list.
    if (done || routines_[i].stopped) {
      routines_[i].handle = {};
      Routine::DestroyChain(h);
    }
  }
  std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
}

// A frame's teardown may start routines, which grows the list under the loop: walk it by index,
// take the handle out before destroying the frame, and pick up what was added on the way.
template <class P>
void World::DropRoutines(P drop) {
  for (size_t i = 0; i < routines_.size(); ++i) {
    if (!routines_[i].handle || !drop(routines_[i])) continue;
    Routine::DestroyChain(std::exchange(routines_[i].handle, {}));
  }
  std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
}

void World::RunInvokes() {
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!invokes_[i].owner || Time::time < invokes_[i].due) continue;
    Component* c = invokes_[i].owner.Get();
    std::string name = invokes_[i].name;
    if (invokes_[i].rate > 0)
      invokes_[i].due += invokes_[i].rate;
    else
      invokes_[i].owner.Reset();
    c->RunOperation(name);
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return !e.owner; });
}

void World::RunDelayedDestroys() {
  if (delayed_.empty()) return;
  std::vector<DelayedDestroy>& due = dueDestroys_;
  std::erase_if(delayed_, [&](DelayedDestroy& d) {
    if (!d.object && !d.component) return true;
    if (Time::time >= d.due) {
      due.push_back(d);
      return true;
    }
    return false;
  });
  for (auto& d : due) {
    if (GameObject* g = d.object.Get()) DestroyNow(g);
    if (Component* c = d.component.Get()) DestroyNow(c);
  }
  due.clear();  // holds no Ref past the frame
}

void World::Collect() {
  CompactFrameLists();
  if (!needsCollect_) return;
  needsCollect_ = false;
  // Routine frames of dead components go before the components themselves.
  DropRoutines([](const RoutineEntry& r) { return r.stopped || !r.owner; });
  std::erase_if(pendingStart_, [](Component* c) { return c == nullptr || !c->Alive(); });
  for (GameObject* g : componentsToDrop_) {
    g->ForgetLookups();
    for (auto& up : g->components_)
      if (up->destroyed_) deadComponents_.push_back(std::move(up));
    std::erase_if(g->components_, [](auto& p) { return !p; });
  }
  componentsToDrop_.clear();
  // Freed in creation order, as a walk over the list would.
  std::sort(dying_.begin(), dying_.end(), CreatedBefore);
  for (GameObject* g : dying_) {
    if (g->tag != Tag::untagged) Untag(g, g->tag);
    const auto at = std::lower_bound(objectIds_.begin(), objectIds_.end(), g->created_);
    deadObjects_.push_back(std::move(objects_[static_cast<size_t>(at - objectIds_.begin())]));
  }
  holes_ += dying_.size();
  dying_.clear();
  if (holes_ > 32 && holes_ * 2 > objects_.size()) {
    size_t kept = 0;
    for (size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i]) {
        objects_[kept] = std::move(objects_[i]);
        objectIds_[kept++] = objectIds_[i];
      }
    objects_.resize(kept);
    objectIds_.resize(kept);
    holes_ = 0;
  }
  deadComponents_.clear();
  deadObjects_.clear();
  liveDirty_ = true;
}

template <class F>
void World::RunList(int kind, F call) {
  std::vector<FrameEntry>& entries = frameLists_[kind].entries;
  walking_ = kind;
  walkEnd_ = entries.size();
  for (walkAt_ = 0; walkAt_ < walkEnd_; ++walkAt_) {
    // Components and their objects lie scattered in memory: ask for them some turns ahead,
    // the component first, its object once the component is likely in.
    if (walkAt_ + 8 < entries.size())
      if (const Component* ahead = entries[walkAt_ + 8].component) __builtin_prefetch(ahead);
    if (walkAt_ + 4 < entries.size())
      if (const Component* ahead = entries[walkAt_ + 4].component) __builtin_prefetch(&ahead->owner_->activeInHierarchy_);
    Component* c = entries[walkAt_].component;
    // Listed means started, alive, active and enabled when it was last relisted; what a call
    // before it changed shows in the flags (a destroyed one has left already).
    if (!c || !c->enabled_ || !c->owner_->ActiveInHierarchy()) continue;
    call(c);
  }
  walking_ = -1;
}

void World::Frame(float unscaledDt) {
  Time::Advance(unscaledDt);
  for (auto& s : systems_) s->BeginFrame();
  RunStarts();

  fixedAccumulator_ += Time::deltaTime;
  int ticks = 0;
  // A long frame runs at most a few ticks, so a stall cannot snowball.
  while (fixedAccumulator_ >= Time::fixedDeltaTime - 1e-6 && ticks < 8) {
    fixedAccumulator_ -= Time::fixedDeltaTime;
    ++ticks;
    Time::fixedTime += Time::fixedDeltaTime;
    const float frameDelta = Time::deltaTime;
    Time::deltaTime = Time::fixedDeltaTime;  // FixedUpdate integrates over one tick
    RunList(1, [](Component* c) { c->FixedUpdate(); });
    Time::deltaTime = frameDelta;
    inFixedStep_ = true;
    for (auto& s : systems_) s->FixedStep(Time::fixedDeltaTime);
    inFixedStep_ = false;
  }
  if (ticks == 8) fixedAccumulator_ = 0;

  for (auto& s : systems_) s->PreUpdate();
  RunList(0, [](Component* c) { c->Update(); });
  RunInvokes();
  RunRoutines();
  RunList(2, [](Component* c) { c->LateUpdate(); });
  // A window and a headless run that look at the picture see the same poses.
  bool showing = drawing_;
  for (size_t i = 0; i < systems_.size() && !showing; ++i) showing = systems_[i]->ShowsDrawing();
  if (showing)
    for (auto& s : systems_) s->BeforeDrawing();
  for (auto& s : systems_) s->EndFrame();
  if (showing)
    for (auto& s : systems_) s->AfterDrawing();
  RunDelayedDestroys();
  SceneManager::ProcessPending();
  Collect();
  Log::Flush();
}

void World::AddSystem(std::unique_ptr<EngineSystem> system) {
  drawing_ = drawing_ || system->Draws();
  systems_.push_back(std::move(system));
}

void World::RemoveSystems() {
  while (!systems_.empty()) systems_.pop_back();
  drawing_ = false;
}

float World::FixedStepShare() const {
  return std::clamp(static_cast<float>(fixedAccumulator_ / Time::fixedDeltaTime), 0.0f, 1.0f);
}

void World::DestroySceneObjects() {
  for (auto& s : systems_) s->BeforeSceneUnload();
  std::vector<GameObject*> roots;
  for (auto& o : objects_)
    if (o && !o->destroyed_ && !o->keepAlive_ && !o->transform_.Parent()) roots.push_back(o.get());
  for (GameObject* g : roots) DestroyNow(g);
  // Delayed destroys of kept objects still apply; entries of the dead drop out by themselves.
}

void World::DestroyAll() {
  // An OnDestroy or a routine frame's teardown may create objects; a few rounds catch those too.
  for (int round = 0; round < 8; ++round) {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
      if (o && !o->destroyed_ && !o->transform_.Parent()) roots.push_back(o.get());
    if (roots.empty() && routines_.empty()) break;
    for (GameObject* g : roots) DestroyNow(g);
    DropRoutines([](const RoutineEntry&) { return true; });
  }
  delayed_.clear();
  invokes_.clear();
  needsCollect_ = true;
  Collect();
}

void World::Reset() {
  DestroyAll();
  DropRoutines([](const RoutineEntry&) { return true; });
  pendingStart_.clear();
  nextFrameStarts_.clear();
  for (FrameList& list : frameLists_) list = {};
  RemoveSystems();
  fixedAccumulator_ = 0;
  Time::Reset();
  SceneManager::Reset();
}

void World::BroadcastFocus(bool hasFocus) {
  std::vector<Ref<Component>> all;
  for (GameObject* g : Live())
    if (g->ActiveInHierarchy())
      for (auto& c : g->components_) all.emplace_back(c.get());
  for (auto& r : all)
    if (Component* c = r.Get(); c && c->IsActiveAndEnabled()) c->OnApplicationFocus(hasFocus);
}

void World::BroadcastPause(bool paused) {
  std::vector<Ref<Component>> all;
  for (GameObject* g : Live())
    if (g->ActiveInHierarchy())
      for (auto& c : g->components_) all.emplace_back(c.get());
  for (auto& r : all)
    if (Component* c = r.Get(); c && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
}

}  // namespace velmora
