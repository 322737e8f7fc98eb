#pragma once
// Environment changes for tests. setenv and unsetenv move and free the variable table under
// any other thread's getenv (SDL's audio thread reads its hints from there as it starts), so a
// change while a second thread runs is a rare crash; here it is a certain test failure.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace velmora::test {

inline int ThreadsRunning() {
  std::error_code ec;
  int n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

// value null: the variable goes.
inline void ChangeEnvironment(const char* name, const char* value) {
  const int threads = ThreadsRunning();
  if (threads > 1)
    ADD_FAILURE() << "environment changed (" << name << ") while " << threads
                  << " threads run: change it before a device or window starts, clear it after it has gone";
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

}  // namespace velmora::test
