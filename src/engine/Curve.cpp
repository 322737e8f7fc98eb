/*
 * Evaluates a value over time by cubic interpolation between keys. Evaluate finds its segment by
 * binary search, so it needs the keys in time order: the constructor sorts them and AddKey inserts
 * at the right place. Wrapping folds the time into the key range first, and what is still outside
 * takes the nearest end value.
 */
#include "engine/Curve.h"

#include <algorithm>
#include <cmath>

#include "engine/Math.h"

namespace velmora {

Curve::Curve(std::initializer_list<Key> keys) : keys_(keys, SceneStorage()) {
  // An insertion sort: as stable as std::stable_sort, without its buffer, and curves hold a
  // few keys (every flying coin makes one).
  for (size_t i = 1; i < keys_.size(); ++i)
    for (size_t j = i; j > 0 && keys_[j].time < keys_[j - 1].time; --j) std::swap(keys_[j], keys_[j - 1]);
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) { return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}}); }

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  // Two keys at the same time have no slope; zero avoids the division.
  float s = t1 == t0 ? 0 : (v1 - v0) / (t1 - t0);
  return Curve({{t0, v0, s, s}, {t1, v1, s, s}});
}

void Curve::AddKey(float time, float value) { AddKey(Key{time, value, 0, 0}); }

void Curve::AddKey(Key k) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), k.time, [](const Key& a, float t) { return a.time < t; });
  // AddKey replaces a key at exactly the same time, whereas the constructor keeps duplicates.
  if (it != keys_.end() && it->time == k.time)
    *it = k;
  else
    keys_.insert(it, k);
}

float Curve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1) return keys_[0].value;
  float start = keys_.front().time, end = keys_.back().time, len = end - start;
  if (len > 0) {
    if (wrap == Wrap::PingPong) t = start + Mathf::PingPong(t - start, len);
    else if (wrap == Wrap::Loop) t = start + Mathf::Repeat(t - start, len);
  }
  if (t <= start) return keys_.front().value;
  if (t >= end) return keys_.back().value;
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Key& k) { return v < k.time; });
  // Here t lies strictly between the first and last key, so b exists, has a predecessor, and dt is
  // above zero.
  const Key& b = *it;
  const Key& a = *(it - 1);
  float dt = b.time - a.time;
  float u = (t - a.time) / dt;
  float u2 = u * u, u3 = u2 * u;
  // Hermite weights. Tangents are slopes per unit of time while u runs from 0 to 1, hence the
  // factor dt below. EaseInOut() at 0.25 gives h01 = -0.03125 + 0.1875 = 0.15625.
  float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace velmora
