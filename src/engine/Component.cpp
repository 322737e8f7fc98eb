/*
 * Keeps a component's enabled state, frame-call flags, timed routines and named operations, and
 * builds components by class name. The flags and operations live on the component, while the World
 * holds the running routines and pending invokes; a changed flag is followed by a Relist so the
 * World's lists can match it. An operation must be registered before Invoke names it, because an
 * unknown name is dropped at once and not looked up again later.
 */
#include "engine/Component.h"

#include <algorithm>
#include <map>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace velmora {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

// The base call runs once, marks the component, and it leaves the list.
void Component::Update() {
  noCalls_ |= static_cast<unsigned char>(FrameCall::Update);
  World::Get().Relist(this);
}
void Component::FixedUpdate() {
  noCalls_ |= static_cast<unsigned char>(FrameCall::FixedUpdate);
  World::Get().Relist(this);
}
void Component::LateUpdate() {
  noCalls_ |= static_cast<unsigned char>(FrameCall::LateUpdate);
  World::Get().Relist(this);
}

void Component::SkipFrameCalls(FrameCall kind) {
  skipped_ |= static_cast<unsigned char>(kind);
  World::Get().Relist(this);
}

void Component::ResumeFrameCalls(FrameCall kind) {
  skipped_ &= static_cast<unsigned char>(~static_cast<unsigned char>(kind));
  World::Get().Relist(this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->ActiveInHierarchy();
}

// While the owner is inactive only the flag changes and neither hook runs. enabledCalled_ keeps
// OnEnable and OnDisable paired, and it is set before the hook so that a nested SetEnabled made
// inside the hook sees the new state.
void Component::SetEnabled(bool on) {
  if (on == enabled_ || destroyed_) return;
  enabled_ = on;
  if (!owner_ || !owner_->ActiveInHierarchy()) return;
  World::Get().Relist(this);
  if (awoken_) {
    if (on && !enabledCalled_) {
      enabledCalled_ = true;
      OnEnable();
    } else if (!on && enabledCalled_) {
      enabledCalled_ = false;
      OnDisable();
    }
  }
  if (on) World::Get().QueueStartIfWaiting(this);
}

void Component::StartRoutine(Routine r) {
  if (!r.Valid()) return;
  if (destroyed_ || !owner_ || !owner_->ActiveInHierarchy()) {
    Log::Warning("Routine not started: its object is inactive or destroyed");
    return;
  }
  Routine::Handle h = r.Release();
  // The routine is not yet in the World's list during its first leg, so a stop made there cannot
  // find it; a changed count reveals that stop afterwards.
  const unsigned stops = routineStops_;
  // Runs at once up to the first wait.
  h.resume();
  // The first leg may have stopped the routines, or destroyed or deactivated the owner.
  if (h.done() || !Alive() || destroyed_ || stops != routineStops_ || !owner_->ActiveInHierarchy()) {
    Routine::DestroyChain(h);
    return;
  }
  World::Get().routines_.push_back({this, h});
}

void Component::StopAllRoutines() { World::Get().StopRoutines(this); }

void Component::RegisterOperation(std::string name, std::function<void()> op) {
  operations_[std::move(name)] = std::move(op);
}

bool Component::HasOperation(std::string_view name) const { return operations_.count(std::string(name)) > 0; }

bool Component::RunOperation(std::string_view name) {
  auto it = operations_.find(std::string(name));
  if (it == operations_.end()) return false;
  auto op = it->second;  // the operation may register others
  op();
  return true;
}

void Component::Invoke(std::string_view name, float delay) { InvokeRepeating(name, delay, 0); }

void Component::InvokeRepeating(std::string_view name, float delay, float rate) {
  if (destroyed_) return;
  if (!HasOperation(name)) {
    Log::Warning("Invoke: no operation named " + std::string(name));
    return;
  }
  // Negative times are clamped: at time 12, a delay of -1 is due at 12, and a rate of -2 becomes
  // 0, which means run once.
  World::Get().invokes_.push_back({this, std::string(name), Time::time + std::max(0.0f, delay), std::max(0.0f, rate)});
}

void Component::CancelInvoke(std::string_view name) {
  // Entries are emptied, not erased, so cancelling from inside a running operation does not shift
  // the list.
  for (auto& e : World::Get().invokes_)
    if (e.owner.Get() == this && e.name == name) e.owner.Reset();
}

void Component::CancelInvoke() {
  for (auto& e : World::Get().invokes_)
    if (e.owner.Get() == this) e.owner.Reset();
}

bool Component::IsInvoking(std::string_view name) const {
  for (auto& e : World::Get().invokes_)
    if (e.owner.Get() == this && e.name == name) return true;
  return false;
}

namespace {
// Built on first use, so registrations made during static set-up find it ready whatever order the
// source files initialise in.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory, std::less<>> f;
  return f;
}
}  // namespace

// A repeated name replaces the earlier factory. The constant answer lets the macro register
// through a static's initialiser.
bool ComponentRegistry::Register(std::string name, Factory f) {
  Factories()[std::move(name)] = std::move(f);
  return true;
}

// The class name is set after construction, so a component's constructor still sees it empty.
std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = Factories().find(name);
  if (it == Factories().end()) return nullptr;
  auto c = it->second();
  if (c) c->className_ = std::string(name);
  return c;
}

bool ComponentRegistry::Has(std::string_view name) { return Factories().count(name) > 0; }

}  // namespace velmora
