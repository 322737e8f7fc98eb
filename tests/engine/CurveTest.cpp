// Easing curves: keys, ease-in-out shape, clamping and ping-pong outside the keys.
#include "engine/Curve.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CurveTest, EaseInOutStartsAndEndsSlowly) {
  Curve c = Curve::EaseInOut(0, 0, 2, 10);
  EXPECT_FLOAT_EQ(c.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 5);
  EXPECT_FLOAT_EQ(c.Evaluate(2), 10);
  // Flat ends: the first and last tenth cover far less than a tenth of the way.
  EXPECT_LT(c.Evaluate(0.2f), 0.5f);
  EXPECT_GT(c.Evaluate(1.8f), 9.5f);
  // Symmetric about the middle and never leaving the range.
  for (float t = 0; t <= 2; t += 0.1f) {
    EXPECT_NEAR(c.Evaluate(t) + c.Evaluate(2 - t), 10, 1e-4) << t;
    EXPECT_GE(c.Evaluate(t), 0);
    EXPECT_LE(c.Evaluate(t), 10);
  }
}

TEST(CurveTest, OutsideTheKeysClampsOrPingPongs) {
  Curve c = Curve::Linear(0, 0, 1, 1);
  struct Case {
    Curve::Wrap wrap;
    float t, value;
  };
  const Case cases[] = {
      {Curve::Wrap::Clamp, -1, 0},     {Curve::Wrap::Clamp, 3.5f, 1},     {Curve::Wrap::Clamp, 0.25f, 0.25f},
      {Curve::Wrap::PingPong, 1.25f, 0.75f}, {Curve::Wrap::PingPong, 2.25f, 0.25f}, {Curve::Wrap::PingPong, -0.25f, 0.25f},
      {Curve::Wrap::Loop, 1.25f, 0.25f},
  };
  for (const Case& k : cases) {
    c.wrap = k.wrap;
    EXPECT_NEAR(c.Evaluate(k.t), k.value, 1e-5) << "wrap " << static_cast<int>(k.wrap) << " at " << k.t;
  }
}

TEST(CurveTest, AddedKeysAreKeptInTimeOrderAndPassedThrough) {
  Curve c;
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0) << "an empty curve is flat zero";
  c.AddKey(1, 4);
  EXPECT_FLOAT_EQ(c.Evaluate(7), 4);
  c.AddKey(0, 0);
  c.AddKey(0.5f, 3);
  c.AddKey(0.5f, 2);  // same time replaces
  ASSERT_EQ(c.Keys().size(), 3u);
  EXPECT_FLOAT_EQ(c.Keys()[1].value, 2);
  for (const auto& k : c.Keys()) EXPECT_FLOAT_EQ(c.Evaluate(k.time), k.value);
  Curve unsorted({{1, 1, 0, 0}, {0, 0, 0, 0}});
  EXPECT_FLOAT_EQ(unsorted.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(unsorted.Evaluate(1), 1);
  Curve ties({{2, 5, 0, 0}, {1, 1, 0, 0}, {2, 6, 0, 0}, {0, 0, 0, 0}});
  ASSERT_EQ(ties.Keys().size(), 4u);
  const float order[][2] = {{0, 0}, {1, 1}, {2, 5}, {2, 6}};  // keys of one time keep their order
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(ties.Keys()[i].time, order[i][0]);
    EXPECT_FLOAT_EQ(ties.Keys()[i].value, order[i][1]);
  }
}

}  // namespace
}  // namespace velmora
