// The seedable random source: repeatable, int ranges exclude the top, float ranges include it.
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace velmora {
namespace {

// Draws numbers after a call to Seed, which sets the state that later Value and Range calls share,
// so results repeat from run to run. The range tests draw thousands of times to reach both ends as
// well as to stay within them.
TEST(RandomTest, SameSeedSameSequence) {
  auto draw = [](uint32_t seed) {
    Random::Seed(seed);
    std::vector<float> v;
    // Mixes both kinds of draw, so they have to repeat together as one sequence.
    for (int i = 0; i < 20; ++i) v.push_back(i % 2 ? Random::Value() : static_cast<float>(Random::Range(0, 1000)));
    return v;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
}

TEST(RandomTest, IntRangeCoversLowToHighMinusOne) {
  Random::Seed(7);
  struct Case {
    int lo, hi;
  };
  for (Case c : {Case{0, 6}, Case{-3, 2}, Case{10, 11}}) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = Random::Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    // Low -3 and high 2 must yield five values, -3 to 1.
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo)) << c.lo << ".." << c.hi;
  }
  // An empty or reversed range gives its low end.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  // The full int span must not overflow.
  int big = Random::Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(big, INT32_MAX);
}

TEST(RandomTest, FloatRangeStaysWithinBothEnds) {
  Random::Seed(9);
  // Starts beyond the opposite ends, so the first draw replaces both.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 5000; ++i) {
    float v = Random::Range(-2.0f, 3.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 3.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, -1.9f);
  EXPECT_GT(hi, 2.9f);
  EXPECT_FLOAT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
}

}  // namespace
}  // namespace velmora
