#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

namespace velmora::test {
namespace {

// The sanitizer build is only worth its time if it stops on the undefined behaviour the game can
// meet: floats read from levels and preferences turned into ints, and currency sums.
TEST(SanitizerBuild, StopsOnUndefinedArithmetic) {
#ifndef VELMORA_SANITIZED
  GTEST_SKIP() << "only the sanitizer build checks this";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // volatile, so that nothing is folded away at compile time
  static volatile float big = 1e10f;
  static volatile double nan = std::nan("");
  static volatile int max = INT_MAX;
  struct Case {
    std::string what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"float to int beyond its range", [] { volatile int i = static_cast<int>(big); (void)i; }},
      {"negative float to unsigned", [] { volatile unsigned u = static_cast<unsigned>(-big); (void)u; }},
      {"NaN to int", [] { volatile int i = static_cast<int>(nan); (void)i; }},
      {"signed sum beyond int", [] { volatile int i = max + 1; (void)i; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(c.run(), "runtime error");
  }
#endif
}

}  // namespace
}  // namespace velmora::test
