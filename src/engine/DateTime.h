#pragma once
// Wall-clock time: an injectable clock (tests set it, so nothing waits for midnight) and local
// calendar dates with their text forms.
#include <chrono>
#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Every reader of the date and time goes through here: a replay records each reading the game
// takes, and a playback gives them back.
class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  static TimePoint Now();
  // Replaces the wall clock; an empty function brings back the system clock.
  static void Set(std::function<TimePoint()> source);
};

// A local calendar date and time to the second. Arithmetic works on the calendar fields, so a
// day is always a calendar day, whatever daylight saving does to the hours around it.
struct DateTime {
  int year = 1;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  // The local date and time of Clock::Now().
  static DateTime Now();
  // The smallest date there is: 0001-01-01 00:00:00.
  static DateTime MinValue() { return {}; }
  static DateTime FromTimePoint(Clock::TimePoint t);
  // The instant this local time names (the earlier one when daylight saving repeats an hour).
  Clock::TimePoint ToTimePoint() const;

  // Whole calendar days from 1970-01-01 to this date; the time of day does not count.
  long long DayNumber() const;
  DateTime AddDays(long long days) const { return AddSeconds(days * 86400); }
  DateTime AddHours(long long hours) const { return AddSeconds(hours * 3600); }
  DateTime AddSeconds(long long seconds) const;
  bool Valid() const;

  // The default text form, "2024-03-10 23:59:30"; Parse(text) reads exactly that form back.
  std::string ToString() const;
  static std::optional<DateTime> Parse(std::string_view text);
  // Patterns: yyyy, MM, MMM (Jan … Dec), dd, HH, mm, ss; every other character stands for
  // itself. Parsing wants every field of the pattern, in full, and a real date.
  std::string Format(std::string_view pattern) const;
  static std::optional<DateTime> Parse(std::string_view text, std::string_view pattern);

  auto operator<=>(const DateTime&) const = default;
};

}  // namespace velmora
