/*
 * Draws come from one generator with a fixed starting seed, so runs repeat unless Seed is given
 * another value.
 */
#include "engine/Random.h"

#include <random>

namespace velmora {
namespace {
std::mt19937& Gen() {
  static std::mt19937 gen(12345u);
  return gen;
}
}  // namespace

void Random::Seed(uint32_t seed) { Gen().seed(seed); }
uint32_t Random::NextU32() { return static_cast<uint32_t>(Gen()()); }

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened first because hi - lo can overflow an int. For Range(10, 20) a draw of 2147483648 is
  // half of 2^32, so r is 5 and the answer 15.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  // Multiply-shift keeps the draw unbiased enough and independent of library distributions.
  uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
  return static_cast<int>(lo + static_cast<int64_t>(r));
}

float Random::Value() { return static_cast<float>(NextU32() / 4294967295.0); }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

}  // namespace velmora
