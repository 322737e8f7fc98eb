// The diagnostic log: what reaches the file and the sinks.
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>

#include "engine/Files.h"
#include "engine/Format.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using LogTest = EngineTest;

// Each text goes through Log::Warning with a file and a capturing sink attached; both must get the
// same escaped text, and only the file adds the "[warn] " prefix.
TEST_F(LogTest, ControlCharactersAreEscapedSoEveryLineStaysOneLine) {
  struct Case {
    std::string text, written;
  };
  // Newline, return and tab get their short escapes, other control bytes two upper-case hex
  // digits: 0x1b becomes \x1B. The NUL case passes its length, 7, because a plain literal would
  // end at the NUL.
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

// Lines built in LogText read exactly as the streams and string sums they replaced.
TEST_F(LogTest, BuiltLinesReadAsStreamsWriteThem) {
  const float floats[] = {0.0f, -0.0f, 1.5f, -2.25f, 0.1f, 1e-7f, 123456789.0f, 3.14159274f, 1.05f * 7,
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max()};
  for (float f : floats) {
    std::ostringstream s;
    s << "delay: " << f;
    EXPECT_EQ((LogText() << "delay: " << f).View(), s.str());
    // Thirds bring in doubles that need rounding to the stream's six significant digits: 0.1f / 3
    // reads 0.0333333.
    const double d = static_cast<double>(f) / 3;
    std::ostringstream sd;
    sd << d;
    EXPECT_EQ((LogText() << d).View(), sd.str());
  }
  const Vec3 v{1.5f, 11, -1.0f / 3};
  EXPECT_EQ((LogText() << "at " << v).View(), "at " + ToString(v));
  EXPECT_EQ((LogText() << v).View(), ToString(v));
  EXPECT_EQ((LogText() << "Got coins: " << 5 << " total: " << INT_MIN << ' ' << LLONG_MAX << ' ' << 7u).View(),
            "Got coins: 5 total: " + std::to_string(INT_MIN) + " " + std::to_string(LLONG_MAX) + " 7");
  // 1.005 has no exact double; the nearest lies just below it, so two decimals give 1.00, not
  // 1.01.
  EXPECT_EQ((LogText().Printf("(%.2f, %.2f)", 1.005, -3.0)).View(), "(1.00, -3.00)");
  const std::string longText(500, 'x');
  EXPECT_EQ((LogText().Printf("[%s]", longText.c_str())).View(), "[" + longText + "]") << "longer than the small buffer";
}

// A sink may log while a built line is being written: each line keeps its own text, also for
// the sinks after it.
TEST_F(LogTest, BuiltLinesWrittenFromASinkKeepTheirOwnText) {
  bool inner = false;
  const int id = Log::AddSink([&](LogLevel, std::string_view text) {
    // The nested Info may come back into this sink; either check then ends it, so the logging
    // cannot recurse.
    if (inner || text.rfind("outer", 0) != 0) return;
    inner = true;
    Log::Info(LogText() << "inner " << 2);
  });
  // Being second, the capture gets "outer 1 line" only after the first sink has logged "inner 2",
  // hence the expected order. Registered first, it would have copied the outer text before
  // anything could overwrite it.
  LogCapture log;  // after the sink that logs
  Log::Info(LogText() << "outer " << 1 << " line");
  // The sink holds a reference to the local flag, so it must go before the test returns.
  Log::RemoveSink(id);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"inner 2", "outer 1 line"}));
}

TEST_F(LogTest, LinesReachTheFileByTheEndOfTheFrameAndAWarningTakesThemAtOnce) {
  const std::string path = DataDir() + "/timing.log";
  ASSERT_TRUE(Log::SetFile(path));
  auto file = [&] { return Files::ReadAll(path).value_or(""); };
  Log::Info("first");
  Step();
  EXPECT_EQ(file(), "[info] first\n");
  // No Step follows before the next read, so the end of a frame cannot be what writes this line.
  Log::Info("second");
  Log::Warning("trouble");
  EXPECT_EQ(file(), "[info] first\n[info] second\n[warn] trouble\n") << "a warning is written with all before it";
  Log::SetFile("");
}

// A long run leaves a bounded log: a full file moves to ".1" and a new one starts, and the two
// hold the newest lines, each whole and none missing.
TEST_F(LogTest, AFullFileMovesAsideSoTwoFilesHoldTheNewestLines) {
  const std::string path = DataDir() + "/long.log";
  // The 3000 info lines come to about 50 KB, some twelve times this limit, so the file must move
  // aside repeatedly.
  Log::SetFileLimit(4096);
  Log::SetStderr(false);
  ASSERT_TRUE(Log::SetFile(path));
  for (int i = 0; i < 3000; ++i) {
    Log::Info("line " + std::to_string(i));
    if (i % 97 == 0) Log::Warning("warning " + std::to_string(i));  // written at once
    if (i % 10 == 0) Log::Flush();
  }
  Log::SetFile("");
  Log::SetStderr(true);
  Log::SetFileLimit(Log::maxFileBytes);

  namespace fs = std::filesystem;
  ASSERT_TRUE(fs::exists(path + ".1"));
  EXPECT_FALSE(fs::exists(path + ".2"));
  EXPECT_LE(fs::file_size(path), 4096u);
  EXPECT_LE(fs::file_size(path + ".1"), 4096u);
  // The moved file holds the older lines, so it is read first and the numbers run on across the
  // join.
  std::istringstream both(Files::ReadAll(path + ".1").value_or("") + Files::ReadAll(path).value_or(""));
  int first = -1, last = -1, lines = 0;
  for (std::string line; std::getline(both, line); ++lines) {
    if (line.starts_with("[warn] warning ")) continue;
    ASSERT_TRUE(line.starts_with("[info] line ")) << line;
    // "[info] line " is 12 characters long; the number starts right after it.
    const int n = std::stoi(line.substr(12));
    if (first < 0) first = n;
    else EXPECT_EQ(n, last + 1) << "a line went missing";
    last = n;
  }
  EXPECT_EQ(last, 2999);
  EXPECT_GT(first, 0) << "the oldest lines went";
  // At 17 bytes a line, 4096 bytes hold at most 240 of the last lines, so more than 300 must come
  // from both files.
  EXPECT_GT(lines, 300) << "two files' worth is kept";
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
    // Both cases share this path and expect a single line, so SetFile has to start the file
    // afresh.
    const std::string path = DataDir() + "/crash.log";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Log::SetFile(path);
      Log::FlushOnCrash();
      // No Step, Flush or warning follows, which leaves only the crash handling to write this
      // line.
      Log::Info("the line before the crash");
      c.crash();
      // Reached only if the crash returns; status 0 then fails the parent's check, and _exit keeps
      // the child from running on into the remaining tests.
      _exit(0);
    }
    int status = 0;
    // Waiting first ensures the child has finished writing before the file is read.
    waitpid(pid, &status, 0);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    EXPECT_EQ(Files::ReadAll(path).value_or(""), "[info] the line before the crash\n") << c.name;
  }
}

}  // namespace
}  // namespace velmora::test
