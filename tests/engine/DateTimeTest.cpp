/*
 * Checks calendar date-times: text in and out, day numbers, arithmetic across month and year ends,
 * and the current time. Most checks compare whole values, so a carry into the wrong field shows
 * up. The last test replaces the process-wide clock and has to put it back.
 */
#include <gtest/gtest.h>

#include "engine/DateTime.h"

namespace velmora::test {
namespace {

TEST(DateTimeTest, TextFormsRoundTripAndRefuseWhatTheyDoNotWrite) {
  const DateTime t{2024, 2, 29, 23, 59, 30};
  EXPECT_EQ(t.ToString(), "2024-02-29 23:59:30");
  EXPECT_EQ(DateTime::Parse(t.ToString()), t);
  EXPECT_EQ(DateTime::MinValue().ToString(), "0001-01-01 00:00:00");
  EXPECT_EQ(t.Format("dd-MMM-yyyy HH:mm"), "29-Feb-2024 23:59");

  for (const char* bad : {"2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-01-01 24:00:00", "2024-01-01 00:60:00",
                          "2024-01-01 00:00:00x", "2024-1-01 00:00:00", "", "1970-01-01", "abc"})
    EXPECT_FALSE(DateTime::Parse(bad)) << bad;
  // The format fits, but "Jam" is no month name.
  EXPECT_FALSE(DateTime::Parse("01-Jam-1970", "dd-MMM-yyyy"));
}

TEST(DateTimeTest, DayNumbersCountCalendarDaysFromNewYear1970) {
  const auto epoch = DateTime::Parse("01-Jan-1970", "dd-MMM-yyyy");
  ASSERT_TRUE(epoch);
  EXPECT_EQ(epoch->DayNumber(), 0);
  struct Case {
    DateTime t;
    long long day;
  } cases[] = {
      {{1970, 1, 1, 23, 59, 59}, 0},  // the time of day does not count
      {{1970, 1, 2, 0, 0, 0}, 1},
      {{1969, 12, 31, 12, 0, 0}, -1},
      {{2000, 3, 1, 0, 0, 0}, 11017},  // after a leap day of a century leap year
      {{2024, 3, 10, 8, 0, 0}, 19792},
  };
  for (const Case& c : cases) EXPECT_EQ(c.t.DayNumber(), c.day) << c.t.ToString();
}

TEST(DateTimeTest, ArithmeticMovesAlongTheCalendar) {
  const DateTime late{2024, 12, 31, 23, 59, 30};
  // Adding a day gives 2025-01-01 23:59:30, and taking off late.hour, 23 hours, leaves 00:59:30 on
  // the same date.
  EXPECT_EQ(late.AddDays(1).AddHours(-late.hour), (DateTime{2025, 1, 1, 0, 59, 30}));
  EXPECT_EQ(late.AddSeconds(30), (DateTime{2025, 1, 1, 0, 0, 0}));
  EXPECT_EQ((DateTime{2024, 3, 1, 0, 0, 0}).AddSeconds(-1), (DateTime{2024, 2, 29, 23, 59, 59}));
  EXPECT_EQ((DateTime{1970, 1, 1, 0, 0, 0}).AddDays(-1), (DateTime{1969, 12, 31, 0, 0, 0}));
  EXPECT_LT((DateTime{2024, 1, 1, 0, 0, 0}), (DateTime{2024, 1, 1, 0, 0, 1}));
  EXPECT_LT(DateTime::MinValue(), (DateTime{1970, 1, 1, 0, 0, 0}));
}

TEST(DateTimeTest, NowFollowsTheInjectedClockInLocalTime) {
  const DateTime noon{2024, 6, 15, 12, 30, 5};
  const Clock::TimePoint at = noon.ToTimePoint();
  Clock::Set([at] { return at; });
  EXPECT_EQ(DateTime::Now(), noon);
  // Twelve hours after 12:30:05 is 00:30:05 the next day, so the day number rises by one.
  Clock::Set([at] { return at + std::chrono::hours(12); });
  EXPECT_EQ(DateTime::Now().DayNumber(), noon.DayNumber() + 1);
  // Hands time back to the real clock; otherwise later tests would keep reading the fixed one.
  Clock::Set(nullptr);
  EXPECT_GT(DateTime::Now().year, 2000);
}

}  // namespace
}  // namespace velmora::test
