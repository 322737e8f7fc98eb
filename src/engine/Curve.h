#pragma once
// Keyed curves for easing: Hermite segments between keys, clamped or ping-ponged outside.
#include <vector>

namespace velmora {

class Curve {
 public:
  struct Key {
    float time, value, inTangent = 0, outTangent = 0;
  };
  enum class Wrap { Clamp, PingPong, Loop };

  Curve() = default;
  // Keys in any order; they are kept sorted by time.
  explicit Curve(std::vector<Key> keys);
  // Flat tangents at both ends: slow start, slow finish.
  static Curve EaseInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
  static Curve Linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);

  void AddKey(float time, float value);
  void AddKey(Key k);
  float Evaluate(float t) const;
  const std::vector<Key>& Keys() const { return keys_; }
  Wrap wrap = Wrap::Clamp;

 private:
  std::vector<Key> keys_;
};

}  // namespace velmora
