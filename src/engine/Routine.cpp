/*
 * Parks a coroutine by writing what it waits for into its promise, and resumes it when Step finds
 * that wait over. Awaiting another routine stores its handle in the parent's promise, so Step goes
 * down the chain to the innermost child and resumes a parent in the same call in which its child
 * ends.
 */
#include "engine/Routine.h"

#include "engine/Time.h"

namespace velmora {

bool Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
  // Ownership leaves the awaited Routine here, so its destructor no longer destroys the child.
  Handle child = Release();
  // The child runs at once up to its own first wait, as a routine started directly does.
  child.resume();
  if (child.done()) {
    child.destroy();
    return false;  // nothing to wait for: the parent goes on now
  }
  auto& p = parent.promise();
  p.kind = WaitKind::Child;
  p.child = child;
  return true;
}

static bool Ready(Routine::promise_type& p) {
  // A WaitForSeconds(0) begun in frame 10 has reached its time already, yet is held until frame
  // 11.
  if (p.kind != WaitKind::None && p.kind != WaitKind::Child && Time::frameCount <= p.frame) return false;
  switch (p.kind) {
    case WaitKind::None: return true;
    case WaitKind::Frame: return true;
    case WaitKind::GameTime: return Time::time >= p.until;
    case WaitKind::UnscaledTime: return Time::unscaledTime >= p.until;
    case WaitKind::Until: return p.predicate();
    case WaitKind::Child: return false;
  }
  return true;
}

bool Routine::Step(Handle h) {
  if (!h || h.done()) return true;
  auto& p = h.promise();
  if (p.kind == WaitKind::Child) {
    if (!Step(p.child)) return false;
    // A finished child stays suspended at its end, so its frame must be destroyed by hand;
    // clearing the handle prevents a second destroy.
    DestroyChain(p.child);
    p.child = {};
  } else if (!Ready(p)) {
    return false;
  }
  // Cleared before resuming, because the body may write its next wait into this same promise.
  p.kind = WaitKind::None;
  p.predicate = nullptr;
  h.resume();
  return h.done();
}

void Routine::DestroyChain(Handle h) {
  if (!h) return;
  Handle child = h.promise().child;
  h.promise().child = {};
  if (child) DestroyChain(child);
  h.destroy();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  h.promise().kind = WaitKind::GameTime;
  h.promise().frame = Time::frameCount;
  h.promise().until = Time::time + seconds;
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  h.promise().kind = WaitKind::UnscaledTime;
  h.promise().frame = Time::frameCount;
  h.promise().until = Time::unscaledTime + seconds;
}
void NextFrame::await_suspend(Routine::Handle h) const {
  h.promise().kind = WaitKind::Frame;
  h.promise().frame = Time::frameCount;
}
void WaitUntil::await_suspend(Routine::Handle h) const {
  h.promise().kind = WaitKind::Until;
  h.promise().frame = Time::frameCount;
  h.promise().predicate = predicate;
}

}  // namespace velmora
