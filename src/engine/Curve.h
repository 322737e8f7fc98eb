#pragma once
// Keyed curves for easing: Hermite segments between keys, clamped or ping-ponged outside.
#include <initializer_list>
#include <vector>

#include "engine/Storage.h"

namespace velmora {

class Curve {
 public:
  struct Key {
    float time, value, inTangent = 0, outTangent = 0;
  };
  enum class Wrap { Clamp, PingPong, Loop };

  Curve() = default;
  // Keys in any order; they are kept sorted by time.
  explicit Curve(std::initializer_list<Key> keys);
  // Keys live in the scene storage, copies too: every flying coin carries a curve.
  Curve(const Curve& o) : wrap(o.wrap), keys_(o.keys_, SceneStorage()) {}
  Curve(Curve&& o) noexcept = default;
  Curve& operator=(const Curve& o) {
    wrap = o.wrap;
    keys_.assign(o.keys_.begin(), o.keys_.end());
    return *this;
  }
  Curve& operator=(Curve&& o) noexcept {
    wrap = o.wrap;
    keys_ = std::move(o.keys_);
    return *this;
  }
  // Flat tangents at both ends: slow start, slow finish.
  static Curve EaseInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
  static Curve Linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);

  void AddKey(float time, float value);
  void AddKey(Key k);
  float Evaluate(float t) const;
  const std::pmr::vector<Key>& Keys() const { return keys_; }
  Wrap wrap = Wrap::Clamp;

 private:
  std::pmr::vector<Key> keys_{SceneStorage()};
};

}  // namespace velmora
