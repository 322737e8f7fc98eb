#pragma once
// A typed event: an ordered list of handlers, each a (target, method) pair or a free function.
// Subscribe appends; Unsubscribe removes the last equal entry; Raise calls the list present
// when it began, in order. The list is replaced whole with a compare-and-swap, so subscribing
// from inside a handler (or another thread) never disturbs a raise in progress.
// A handler whose target is a destroyed scene object or component is skipped, so a forgotten
// unsubscribe cannot call into freed memory.
// Lists come from a pool (every flying coin subscribes to its own arrival), and a method
// handler is called through its stored member pointer, so copying a list copies no closures.
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <memory_resource>
#include <type_traits>
#include <vector>

#include "engine/Ref.h"
#include "engine/Storage.h"

namespace velmora {

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  Event() : list_(NoHandlers()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  template <class T>
  void Subscribe(T* target, void (T::*method)(Args...)) {
    Handler h = MakeHandler(target, method);
    Update([&](List& l) { Append(l, h); });
  }
  template <class T>
  void Unsubscribe(T* target, void (T::*method)(Args...)) {
    Handler h = MakeHandler(target, method);
    RemoveLast(h);
  }
  void Subscribe(void (*fn)(Args...)) { Update([&](List& l) { Append(l, MakeStatic(fn)); }); }
  void Unsubscribe(void (*fn)(Args...)) { RemoveLast(MakeStatic(fn)); }

  // A handler identified by an explicit key (a lambda has no comparable identity).
  void Subscribe(const void* key, Fn fn) {
    Handler h;
    h.target = key;
    h.fn = std::move(fn);
    Update([&](List& l) { Append(l, h); });
  }
  // Keyed by a scene object or component: skipped once that target is destroyed.
  template <class T>
    requires std::is_base_of_v<Object, T>
  void Subscribe(T* target, Fn fn) {
    Handler h;
    h.target = target;
    h.life = target->LifetimeToken();
    h.fn = std::move(fn);
    Update([&](List& l) { Append(l, h); });
  }
  void Unsubscribe(const void* key) {
    Handler h;
    h.target = key;
    RemoveLast(h);
  }

  void Raise(Args... args) const {
    std::shared_ptr<const List> list = list_.load();
    for (const Handler& h : *list) {
      if (h.life && !h.life->alive) continue;
      if (h.call)
        h.call(h, args...);
      else
        h.fn(args...);
    }
  }
  // True when a raise would call nobody (handlers of destroyed targets do not count).
  bool Empty() const {
    auto list = list_.load();
    for (const Handler& h : *list)
      if (!h.life || h.life->alive) return false;
    return true;
  }
  // Entries in the list, those of destroyed targets included.
  size_t Count() const { return list_.load()->size(); }
  void Clear() { list_.store(NoHandlers()); }

 private:
  struct Handler {
    const void* target = nullptr;
    unsigned char method[2 * sizeof(void*)] = {};
    std::shared_ptr<Lifetime> life;
    void (*call)(const Handler&, Args...) = nullptr;  // a method handler: target and method
    Fn fn;
    bool Same(const Handler& o) const {
      return target == o.target && std::memcmp(method, o.method, sizeof(method)) == 0;
    }
  };
  using List = std::pmr::vector<Handler>;
  // One shared empty list: an event nobody has subscribed to costs no allocation, and no list
  // is ever changed in place.
  static const std::shared_ptr<const List>& NoHandlers() {
    static const std::shared_ptr<const List> none = std::make_shared<const List>();
    return none;
  }

  template <class T>
  static Handler MakeHandler(T* target, void (T::*method)(Args...)) {
    static_assert(sizeof(method) <= sizeof(Handler::method), "member pointer too large");
    Handler h;
    h.target = target;
    std::memcpy(h.method, &method, sizeof(method));
    if constexpr (std::is_base_of_v<Object, T>) h.life = target->LifetimeToken();
    h.call = [](const Handler& self, Args... a) {
      void (T::*m)(Args...);
      std::memcpy(&m, self.method, sizeof(m));
      (static_cast<T*>(const_cast<void*>(self.target))->*m)(a...);
    };
    return h;
  }
  static Handler MakeStatic(void (*fn)(Args...)) {
    Handler h;
    std::memcpy(h.method, &fn, sizeof(fn));
    h.fn = fn;
    return h;
  }
  // Entries of destroyed targets are dropped here, so forgotten ones do not pile up.
  static void Append(List& l, const Handler& h) {
    std::erase_if(l, [](const Handler& e) { return e.life && !e.life->alive; });
    l.push_back(h);
  }
  void RemoveLast(const Handler& h) {
    Update([&](List& l) {
      for (auto it = l.rbegin(); it != l.rend(); ++it) {
        if (it->Same(h)) {
          l.erase(std::next(it).base());
          return;
        }
      }
    });
  }
  template <class F>
  void Update(F&& change) {
    std::shared_ptr<const List> old = list_.load();
    for (;;) {
      auto next = std::allocate_shared<List>(std::pmr::polymorphic_allocator<List>(SharedStorage()), *old);
      change(*next);
      std::shared_ptr<const List> replacement = std::move(next);
      if (list_.compare_exchange_weak(old, replacement)) return;
    }
  }

  std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace velmora
