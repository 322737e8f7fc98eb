#pragma once
// The game's one random source. Tests and --seed make runs repeatable.
#include <cstdint>

namespace velmora {

class Random {
 public:
  static void Seed(uint32_t seed);
  // Whole numbers in [lo, hi); answers lo when hi <= lo.
  static int Range(int lo, int hi);
  // Floats in [lo, hi], both ends included.
  static float Range(float lo, float hi);
  // A float in [0, 1].
  static float Value();
  static uint32_t NextU32();
};

}  // namespace velmora
