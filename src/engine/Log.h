#pragma once
// The diagnostic log: plain lines and warnings, to standard error, to an optional file and to
// any number of sinks (tests capture lines through one). Lines are gathered and written at the
// end of each frame; a warning goes out at once, with everything before it.
#include <charconv>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmora {

enum class LogLevel { Info, Warning };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Write(LogLevel level, std::string_view text);
  // Writes the gathered lines now (the World does at the end of each frame).
  static void Flush();
  // Writes the gathered lines when the process is killed by a crash signal (segmentation fault,
  // abort, ...) before letting the signal go on.
  static void FlushOnCrash();
  // Also write every line to this file (replaced). Empty path closes it. Answers false when the
  // file cannot be opened. A file that reaches its limit is moved to "<path>.1" (replacing the
  // one there) and a new one started, so a run leaves at most twice the limit on disk.
  static bool SetFile(const std::string& path);
  static constexpr size_t maxFileBytes = 10 << 20;
  // Tests: another limit for the file.
  static void SetFileLimit(size_t bytes);
  static void SetStderr(bool on);
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

// A line's text put together in a buffer kept from line to line, for the lines written all
// through play (every coin, every collection), which would otherwise build strings each time:
//   Log::Info(LogText() << "Got coins: " << amount << " total: " << coins);
// Numbers read as a stream writes them (floats in six significant digits). A line built while
// another is (a sink that logs) gets a buffer of its own.
class LogText {
 public:
  LogText();
  ~LogText();
  LogText(const LogText&) = delete;
  LogText& operator=(const LogText&) = delete;

  LogText& operator<<(std::string_view s) {
    text_->append(s);
    return *this;
  }
  LogText& operator<<(char c) {
    text_->push_back(c);
    return *this;
  }
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  LogText& operator<<(I value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_->append(digits, end);
    return *this;
  }
  LogText& operator<<(double value);
  LogText& operator<<(float value) { return *this << static_cast<double>(value); }
  // printf-style, for fixed decimals and the like.
  LogText& Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  std::string_view View() const { return *text_; }
  operator std::string_view() const { return *text_; }

 private:
  std::string* text_;
};

// Records every line written while it lives.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<Line>& Lines() const { return lines_; }
  std::vector<std::string> Texts() const;
  bool Contains(std::string_view text) const;
  bool ContainsPrefix(std::string_view prefix) const;
  int Count(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<Line> lines_;
};

}  // namespace velmora
