#pragma once
// Weak references. Every scene object and component carries a lifetime token; a Ref reads as
// absent (null) from the moment its target is destroyed, so stored references never dangle.
// Tokens, objects and components come from the scene storage; a token outlives its object for
// as long as a Ref holds it, so storage handed to a new object never revives an old Ref.
#include <cstddef>
#include <memory>
#include <new>

#include "engine/Storage.h"

namespace velmora {

struct Lifetime {
  bool alive = true;
};

class Object {
 public:
  Object() : life_(std::allocate_shared<Lifetime>(std::pmr::polymorphic_allocator<Lifetime>(SceneStorage()))) {}
  virtual ~Object() { life_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  static void* operator new(std::size_t n) { return SceneStorage()->allocate(n, alignof(std::max_align_t)); }
  static void* operator new(std::size_t n, std::align_val_t a) {
    return SceneStorage()->allocate(n, static_cast<std::size_t>(a));
  }
  static void operator delete(void* p, std::size_t n) noexcept {
    SceneStorage()->deallocate(p, n, alignof(std::max_align_t));
  }
  static void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept {
    SceneStorage()->deallocate(p, n, static_cast<std::size_t>(a));
  }
  bool Alive() const { return life_->alive; }
  const std::shared_ptr<Lifetime>& LifetimeToken() const { return life_; }

 protected:
  void MarkDestroyed() { life_->alive = false; }

 private:
  std::shared_ptr<Lifetime> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = p->LifetimeToken();
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() {
    life_.reset();
    ptr_ = nullptr;
  }

 private:
  std::shared_ptr<Lifetime> life_;
  T* ptr_ = nullptr;
};

}  // namespace velmora
