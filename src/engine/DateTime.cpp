/*
 * Reads a replaceable clock and converts between instants, calendar fields and text. Instants pass
 * through the C library's local time conversion, while date arithmetic goes through a plain count
 * of seconds since 1970-01-01 that knows no time zone. Formatting and parsing walk a pattern with
 * the same tokenizer, so both recognise the same fields. The clock source is the only state that
 * changes here, and a mutex guards it.
 */
#include "engine/DateTime.h"

#include <ctime>
#include <mutex>

#include "engine/replay/Session.h"

namespace velmora {

namespace {
using namespace std::chrono;

std::mutex gClockMutex;
// Callers hold gClockMutex while they touch the returned reference. Being a local static, the
// function is constructed on first use, whatever the order of static initialisation.
std::function<Clock::TimePoint()>& Source() {
  static std::function<Clock::TimePoint()> s;
  return s;
}

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view kDefaultPattern = "yyyy-MM-dd HH:mm:ss";

long long CivilDays(int y, int m, int d) {
  return sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}.time_since_epoch().count();
}

long long SecondsOf(const DateTime& t) {
  return CivilDays(t.year, t.month, t.day) * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second;
}

DateTime FromSeconds(long long s) {
  // Rounds towards minus infinity, so that rest stays within 0..86399 before 1970 too. For s = -1,
  // days is -1 and rest is 86399, giving 1969-12-31 23:59:59; plain division would give day 0 and
  // a negative time.
  long long days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  long long rest = s - days * 86400;
  year_month_day ymd{sys_days{std::chrono::days{days}}};
  DateTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

// Zero-pads to at least width digits. A minus sign comes on top of the width, so -5 at width 2
// gives "-05", and longer numbers are not cut.
void Pad(std::string& out, int v, int width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (v < 0) out += '-';
  for (int i = static_cast<int>(s.size()); i < width; ++i) out += '0';
  out += s;
}

bool Digits(std::string_view text, size_t& pos, size_t n, int& out) {
  // Needs pos <= text.size(), or the unsigned subtraction wraps. On failure neither pos nor out
  // changes.
  if (text.size() - pos < n) return false;
  int v = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  pos += n;
  out = v;
  return true;
}

// Length of the pattern token at pos (0 for a literal character) and its kind.
size_t Token(std::string_view p, size_t pos, char& kind) {
  // "MMM" has to stand before "MM": the first match wins, and a month name would otherwise be
  // taken as a two-digit month followed by a literal M.
  static constexpr std::string_view tokens[] = {"yyyy", "MMM", "MM", "dd", "HH", "mm", "ss"};
  for (std::string_view t : tokens)
    if (p.substr(pos, t.size()) == t) {
      kind = t == "MMM" ? 'b' : t[0];
      return t.size();
    }
  return 0;
}
}  // namespace

Clock::TimePoint Clock::Now() {
  std::function<TimePoint()> s;
  {
    std::lock_guard lock(gClockMutex);
    // Copied under the lock but called after its release, so a source may itself call Clock::Set
    // without deadlocking.
    s = Source();
  }
  if (replay::CurrentMode() == replay::Mode::Off) return s ? s() : system_clock::now();
  // A playback reads the recorded clock, to the nanosecond.
  const std::int64_t ns = replay::Number(replay::Channel::Clock, [&s] {
    return duration_cast<nanoseconds>((s ? s() : system_clock::now()).time_since_epoch()).count();
  });
  return TimePoint(duration_cast<system_clock::duration>(nanoseconds(ns)));
}

void Clock::Set(std::function<TimePoint()> source) {
  std::lock_guard lock(gClockMutex);
  Source() = std::move(source);
}

DateTime DateTime::Now() { return FromTimePoint(Clock::Now()); }

DateTime DateTime::FromTimePoint(Clock::TimePoint t) {
  std::time_t tt = system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Clock::TimePoint DateTime::ToTimePoint() const {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving applies to this local time.
  tm.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&tm));
}

long long DateTime::DayNumber() const { return CivilDays(year, month, day); }

// Carries run through the seconds count: 2024-03-10 23:59:30 plus 45 becomes 2024-03-11 00:00:15.
DateTime DateTime::AddSeconds(long long seconds) const { return FromSeconds(SecondsOf(*this) + seconds); }

bool DateTime::Valid() const {
  if (month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59 || year < 1 || year > 9999)
    return false;
  // Checks the day against the month's real length: 2024-02-29 passes, 2023-02-29 does not.
  return (std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / std::chrono::day{static_cast<unsigned>(day)}).ok();
}

std::string DateTime::ToString() const { return Format(kDefaultPattern); }

std::optional<DateTime> DateTime::Parse(std::string_view text) { return Parse(text, kDefaultPattern); }

std::string DateTime::Format(std::string_view pattern) const {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    char kind = 0;
    size_t n = Token(pattern, i, kind);
    if (n == 0) {
      out += pattern[i++];
      continue;
    }
    switch (kind) {
      case 'y': Pad(out, year, 4); break;
      case 'b': out += month >= 1 && month <= 12 ? kMonths[month - 1] : "???"; break;
      case 'M': Pad(out, month, 2); break;
      case 'd': Pad(out, day, 2); break;
      case 'H': Pad(out, hour, 2); break;
      case 'm': Pad(out, minute, 2); break;
      case 's': Pad(out, second, 2); break;
    }
    i += n;
  }
  return out;
}

std::optional<DateTime> DateTime::Parse(std::string_view text, std::string_view pattern) {
  // Fields the pattern lacks keep their defaults, so "HH:mm" yields a time on 0001-01-01.
  DateTime t;
  size_t pos = 0;
  for (size_t i = 0; i < pattern.size();) {
    char kind = 0;
    size_t n = Token(pattern, i, kind);
    if (n == 0) {
      if (pos >= text.size() || text[pos] != pattern[i]) return std::nullopt;
      ++pos;
      ++i;
      continue;
    }
    bool ok = true;
    switch (kind) {
      case 'y': ok = Digits(text, pos, 4, t.year); break;
      case 'M': ok = Digits(text, pos, 2, t.month); break;
      case 'd': ok = Digits(text, pos, 2, t.day); break;
      case 'H': ok = Digits(text, pos, 2, t.hour); break;
      case 'm': ok = Digits(text, pos, 2, t.minute); break;
      case 's': ok = Digits(text, pos, 2, t.second); break;
      case 'b': {
        ok = false;
        for (int m = 0; m < 12; ++m)
          if (text.substr(pos, 3) == kMonths[m]) {
            t.month = m + 1;
            pos += 3;
            ok = true;
            break;
          }
        break;
      }
    }
    if (!ok) return std::nullopt;
    i += n;
  }
  // Leftover text fails the parse, as do digits that were read correctly but name no real date or
  // time.
  if (pos != text.size() || !t.Valid()) return std::nullopt;
  return t;
}

}  // namespace velmora
