#pragma once
// Environment changes for tests. setenv and unsetenv move and free the variable table under
// any other thread's getenv (SDL's audio thread reads its hints from there as it starts), so a
// change while a second thread runs is a rare crash; here it is a certain test failure.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::test {

// The names of the threads running now, one per thread.
inline std::vector<std::string> ThreadNames() {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string name;
    std::getline(std::ifstream(it->path() / "comm"), name);
    out.push_back(name);
  }
  return out;
}

inline int ThreadsRunning() { return static_cast<int>(ThreadNames().size()); }

// The test program's own thread, and the thread sanitizer's helper (it starts with the first
// other thread and stays).
#ifdef __SANITIZE_THREAD__
constexpr int kOwnThreads = 2;
#else
constexpr int kOwnThreads = 1;
#endif

// value null: the variable goes.
inline void ChangeEnvironment(const char* name, const char* value) {
  const int threads = ThreadsRunning();
  if (threads > kOwnThreads) {
    std::string names;
    for (const auto& n : ThreadNames()) names += " '" + n + "'";
    ADD_FAILURE() << "environment changed (" << name << ") while " << threads << " threads run (" << names
                  << " ): change it before a device or window starts, clear it after it has gone";
  }
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

// Local time in a zone with daylight saving while it lives: New York's rules, written out so
// that no time zone database is needed. Dates are counted in local time, and a suite that only
// runs in UTC cannot tell local from UTC days. Made before any thread starts.
class NewYorkTime {
 public:
  NewYorkTime() {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    hadZone_ = std::getenv("TZ") != nullptr;
    ChangeEnvironment("TZ", "EST5EDT,M3.2.0,M11.1.0");
    tzset();
  }
  ~NewYorkTime() {
    ChangeEnvironment("TZ", hadZone_ ? saved_.c_str() : nullptr);
    tzset();
  }
  NewYorkTime(const NewYorkTime&) = delete;
  NewYorkTime& operator=(const NewYorkTime&) = delete;

 private:
  std::string saved_;
  bool hadZone_ = false;
};

}  // namespace velmora::test
