// Programs run beside the game: read as they write without waiting on them, and never left
// behind.
#include "engine/os/ChildProcess.h"

#include <signal.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Polls until the child has ended. After 30 seconds it gives up and returns a status that still
// says running, so a stuck child fails the caller's checks instead of hanging the test.
ChildProcess::Status Ended(ChildProcess& p) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  ChildProcess::Status s = p.Poll();
  while (s.running && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    s = p.Poll();
  }
  return s;
}

TEST(ChildProcess, OutputCodeAndSignalAreReportedOnceItEnds) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
    bool exited;
    int code, signal;
  };
  // Output holds standard output alone: "two" goes to stderr and is missing. A child ended by a
  // signal has code -1, and one that exits has signal 0.
  const Case cases[] = {
      {{"-c", "echo one; echo two >&2; echo three"}, "one\nthree\n", true, 0, 0},
      {{"-c", "printf partial; exit 3"}, "partial", true, 3, 0},
      {{"-c", "kill -9 $$"}, "", false, -1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ChildProcess p;
    ASSERT_TRUE(p.Start("/bin/sh", c.args));
    const ChildProcess::Status s = Ended(p);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.exited, c.exited);
    EXPECT_EQ(s.code, c.code);
    EXPECT_EQ(s.signal, c.signal);
    EXPECT_EQ(p.Output(), c.output);
  }
  ChildProcess missing;
  // Start succeeds even though the program does not exist; the failure shows up later as exit code
  // 127.
  ASSERT_TRUE(missing.Start("/nonexistent/program", {}));
  EXPECT_EQ(Ended(missing).code, 127);
}

TEST(ChildProcess, PollNeverWaitsAndAChildGoesWithItsObject) {
  int pid = -1;
  {
    ChildProcess p;
    ASSERT_TRUE(p.Start("/bin/sleep", {"30"}));
    pid = p.pid();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(p.Poll().running);
    // Far below the 30 seconds the child sleeps, so a Poll that waited for it would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    std::string why;
    EXPECT_FALSE(p.Start("/bin/sleep", {"1"}, &why));
    EXPECT_EQ(why, "already started");
  }
  // Signal 0 only asks whether the process exists. An unreaped zombie would still count, so the
  // destructor has to both end the child and collect it.
  EXPECT_NE(::kill(pid, 0), 0) << "the child outlived its object";
}

TEST(ChildProcess, KillIsReportedAsTheSignal) {
  ChildProcess p;
  ASSERT_TRUE(p.Start("/bin/sleep", {"30"}));
  p.Kill();
  const ChildProcess::Status s = Ended(p);
  EXPECT_FALSE(s.exited);
  EXPECT_EQ(s.signal, SIGKILL);
  EXPECT_GE(ChildProcess::UsableCores(), 1);
  EXPECT_FALSE(ChildProcess::SelfPath().empty());
}

}  // namespace
}  // namespace velmora
