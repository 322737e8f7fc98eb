#pragma once
// Environment changes for tests. setenv and unsetenv move and free the variable table under
// any other thread's getenv (SDL's audio thread reads its hints from there as it starts), so a
// change while a second thread runs is a rare crash; here it is a certain test failure.
#include <gtest/gtest.h>
#include <stdlib.h>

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

}  // namespace velmora::test
