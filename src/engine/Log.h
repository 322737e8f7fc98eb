#pragma once
// The diagnostic log: plain lines and warnings, to standard error, to an optional file and to
// any number of sinks (tests capture lines through one). Lines are gathered and written at the
// end of each frame; a warning goes out at once, with everything before it.
#include <functional>
#include <string>
#include <string_view>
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
  // file cannot be opened.
  static bool SetFile(const std::string& path);
  static void SetStderr(bool on);
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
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
