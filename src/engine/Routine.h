#pragma once
// Timed routines: C++20 coroutines started on a component with Component::StartRoutine.
//
//   Routine Blink() {
//     co_await WaitForSeconds(0.2f);          // game time: stands still while paused
//     co_await WaitForSecondsRealtime(1.0f);  // unscaled time
//     co_await NextFrame();
//     co_await Other();                       // runs Other to its end first
//   }
//
// A routine runs at once up to its first wait. Waiting routines are checked once per frame,
// after Update and the due Invokes, in the order they were started; a wait ends in a later
// frame than the one it began in, even WaitForSeconds(0). A child routine that finishes without
// waiting lets its parent go on at once. A routine ends with its component, or when its
// object is deactivated.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

#include "engine/Storage.h"

namespace velmora {

enum class WaitKind { None, Frame, GameTime, UnscaledTime, Until, Child };

class Routine {
 public:
  struct promise_type {
    WaitKind kind = WaitKind::None;
    double until = 0;
    long frame = 0;  // the frame in which the current wait began
    std::function<bool()> predicate;
    std::coroutine_handle<promise_type> child;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
    // Routines start and end all through play (every coin's bump, every tile collected).
    static void* operator new(std::size_t n) { return SceneStorage()->allocate(n, alignof(std::max_align_t)); }
    static void operator delete(void* p, std::size_t n) noexcept {
      SceneStorage()->deallocate(p, n, alignof(std::max_align_t));
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { Destroy(); }

  Handle Release() { return std::exchange(h_, {}); }
  bool Valid() const { return static_cast<bool>(h_); }

  // co_await on a routine runs it as a child; the parent continues when it has finished.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  bool await_suspend(std::coroutine_handle<promise_type> parent);
  void await_resume() const noexcept {}

  // Advances a routine whose wait is over; answers true when it has finished.
  static bool Step(Handle h);
  // Destroys a routine and any child it waits on.
  static void DestroyChain(Handle h);

 private:
  void Destroy() {
    if (h_) DestroyChain(std::exchange(h_, {}));
  }
  Handle h_;
};

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace velmora
