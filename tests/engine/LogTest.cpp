// The diagnostic log: what reaches the file and the sinks.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "engine/Files.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using LogTest = EngineTest;

TEST_F(LogTest, ControlCharactersAreEscapedSoEveryLineStaysOneLine) {
  struct Case {
    std::string text, written;
  };
  const Case cases[] = {
      {"Cannot open /tmp/a\nb/prefs.json", "Cannot open /tmp/a\\nb/prefs.json"},
      {"value\r\n", "value\\r\\n"},
      {"tab\there", "tab\\there"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x1b[31mred\x7f", "\\x1B[31mred\\x7F"},
      {"plain text, a back\\slash and caf\xc3\xa9 stay as they are", "plain text, a back\\slash and caf\xc3\xa9 stay as they are"},
  };
  const std::string path = DataDir() + "/escape.log";
  ASSERT_TRUE(Log::SetFile(path));
  LogCapture log;
  for (const Case& c : cases) Log::Warning(c.text);
  Log::SetFile("");

  std::string expectedFile;
  for (const Case& c : cases) expectedFile += "[warn] " + c.written + "\n";
  EXPECT_EQ(Files::ReadAll(path).value_or(""), expectedFile);
  ASSERT_EQ(log.Lines().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(log.Lines()[i].text, cases[i].written);
}

TEST_F(LogTest, LinesReachTheFileByTheEndOfTheFrameAndAWarningTakesThemAtOnce) {
  const std::string path = DataDir() + "/timing.log";
  ASSERT_TRUE(Log::SetFile(path));
  auto file = [&] { return Files::ReadAll(path).value_or(""); };
  Log::Info("first");
  Step();
  EXPECT_EQ(file(), "[info] first\n");
  Log::Info("second");
  Log::Warning("trouble");
  EXPECT_EQ(file(), "[info] first\n[info] second\n[warn] trouble\n") << "a warning is written with all before it";
  Log::SetFile("");
}

TEST_F(LogTest, LinesGatheredBeforeACrashAreWritten) {
  struct Case {
    const char* name;
    void (*crash)();
  };
  const Case cases[] = {
      {"abort", [] { std::abort(); }},
      {"segmentation fault", [] { std::raise(SIGSEGV); }},
  };
  for (const Case& c : cases) {
    const std::string path = DataDir() + "/crash.log";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Log::SetFile(path);
      Log::FlushOnCrash();
      Log::Info("the line before the crash");
      c.crash();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    EXPECT_EQ(Files::ReadAll(path).value_or(""), "[info] the line before the crash\n") << c.name;
  }
}

}  // namespace
}  // namespace velmora::test
