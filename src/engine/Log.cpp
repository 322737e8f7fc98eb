#include "engine/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace velmora {
namespace {

constexpr size_t kPendingBytes = 64 * 1024;
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct SinkEntry {
  int id;  // 0 once removed; dropped when no dispatch is running
  Log::Sink sink;
};

struct LogState {
  // Recursive: a sink may write a line of its own.
  std::recursive_mutex mutex;
  int fileFd = -1;
  // The file and the one it was moved to when full, made once: the crash handler rotates too.
  std::string filePath, rotatedPath;
  size_t fileBytes = 0;
  size_t fileLimit = Log::maxFileBytes;
  bool toStderr = true;
  int nextId = 1;
  // Entries stay put while a dispatch runs, so a sink may add or remove sinks.
  std::vector<std::unique_ptr<SinkEntry>> sinks;
  int dispatching = 0;
  bool sinksRemoved = false;
  // Lines not yet written: a plain array, so the crash handler can write it as it stands.
  char pending[kPendingBytes];
  size_t used = 0;
  std::string escaped;  // reused for lines that need escaping
  struct sigaction previous[std::size(kCrashSignals)];
  bool crashFlushInstalled = false;

  // A file that n more bytes would take past its limit becomes the ".1" file (replacing the one
  // before) and a new one starts: at most two files' worth of log stays on disk, the newest
  // lines always. Only calls that are safe in a signal handler.
  void RotateFor(size_t n) {
    if (fileFd < 0 || fileBytes == 0 || fileBytes + n <= fileLimit) return;
    ::close(fileFd);
    if (::rename(filePath.c_str(), rotatedPath.c_str()) != 0) ::unlink(filePath.c_str());
    fileFd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    fileBytes = 0;
  }
  void WriteRaw(const char* data, size_t n) {
    if (n == 0) return;
    auto writeAll = [](int fd, const char* p, size_t left) {
      while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        left -= static_cast<size_t>(w);
      }
    };
    if (toStderr) writeAll(STDERR_FILENO, data, n);
    if (fileFd >= 0) {
      writeAll(fileFd, data, n);
      fileBytes += n;
    }
  }
  // Whole lines only, so that a rotation never splits one.
  void WriteOut(const char* data, size_t n) {
    RotateFor(n);
    WriteRaw(data, n);
  }
  void FlushLocked() {
    WriteOut(pending, used);
    used = 0;
  }
  void Append(std::string_view marker, std::string_view text) {
    if (!toStderr && fileFd < 0) return;
    const size_t n = marker.size() + text.size() + 1;
    if (used + n > kPendingBytes) FlushLocked();
    if (n > kPendingBytes) {
      RotateFor(n);
      WriteRaw(marker.data(), marker.size());
      WriteRaw(text.data(), text.size());
      WriteRaw("\n", 1);
      return;
    }
    std::memcpy(pending + used, marker.data(), marker.size());
    used += marker.size();
    std::memcpy(pending + used, text.data(), text.size());
    used += text.size();
    pending[used++] = '\n';
  }
};

// Never destroyed, so a destructor that logs at exit still finds it; what is pending is written
// when the process exits normally.
LogState& State() {
  static LogState* s = [] {
    auto* st = new LogState;
    std::atexit([] { Log::Flush(); });
    return st;
  }();
  return *s;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// A path or value carrying a newline must not split its line, nor a stray escape code reach
// a terminal: control characters are written as C escapes.
void AppendEscaped(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  for (char c : text) {
    if (!IsControl(c)) {
      out += c;
      continue;
    }
    out += '\\';
    switch (c) {
      case '\n': out += 'n'; break;
      case '\r': out += 'r'; break;
      case '\t': out += 't'; break;
      default:
        out += 'x';
        out += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
        out += hex[static_cast<unsigned char>(c) & 0xF];
    }
  }
}

// Writes what is pending, then lets the signal take its course through whatever handled it
// before (the default, or a sanitizer's report). No lock: the thread that crashed may hold it.
void OnCrashSignal(int sig) {
  LogState& s = State();
  s.WriteOut(s.pending, s.used);
  s.used = 0;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    if (kCrashSignals[i] == sig) sigaction(sig, &s.previous[i], nullptr);
  raise(sig);
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }

void Log::Write(LogLevel level, std::string_view raw) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::string_view text = raw;
  if (std::any_of(raw.begin(), raw.end(), IsControl)) {
    s.escaped.clear();
    AppendEscaped(s.escaped, raw);
    text = s.escaped;
  }
  s.Append(level == LogLevel::Warning ? "[warn] " : "[info] ", text);
  // A warning may be the last thing written before a hang: it goes out at once.
  if (level == LogLevel::Warning) s.FlushLocked();
  if (s.sinks.empty()) return;
  // The text may live in the reused escape buffer, which a sink writing a line would change.
  std::string ownCopy;
  if (text.data() == s.escaped.data()) {
    ownCopy = s.escaped;
    text = ownCopy;
  }
  ++s.dispatching;
  for (size_t i = 0; i < s.sinks.size(); ++i) {
    SinkEntry* e = s.sinks[i].get();
    if (e->id != 0) e->sink(level, text);
  }
  if (--s.dispatching == 0 && s.sinksRemoved) {
    std::erase_if(s.sinks, [](auto& e) { return e->id == 0; });
    s.sinksRemoved = false;
  }
}

void Log::Flush() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.FlushLocked();
}

void Log::FlushOnCrash() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.crashFlushInstalled) return;
  s.crashFlushInstalled = true;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    struct sigaction sa {};
    sa.sa_handler = OnCrashSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(kCrashSignals[i], &sa, &s.previous[i]);
  }
}

bool Log::SetFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.FlushLocked();
  if (s.fileFd >= 0) ::close(s.fileFd);
  s.fileFd = -1;
  s.fileBytes = 0;
  s.filePath = path;
  s.rotatedPath = path + ".1";
  if (path.empty()) return true;
  s.fileFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return s.fileFd >= 0;
}

void Log::SetFileLimit(size_t bytes) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.fileLimit = bytes;
}

void Log::SetStderr(bool on) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.FlushLocked();
  s.toStderr = on;
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.push_back(std::make_unique<SinkEntry>(SinkEntry{id, std::move(sink)}));
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  for (auto& e : s.sinks)
    if (e->id == id) e->id = 0;
  if (s.dispatching > 0) {
    s.sinksRemoved = true;
    return;
  }
  std::erase_if(s.sinks, [](auto& e) { return e->id == 0; });
}

namespace {
// LogText's buffers: taken from and given back to a free list, so lines built at once (a sink
// that logs, another thread) never share one. Never destroyed, as the log state.
struct TextBuffers {
  std::mutex mutex;
  std::vector<std::unique_ptr<std::string>> all;
  std::vector<std::string*> free;
};
TextBuffers& Texts() {
  static auto* t = new TextBuffers;
  return *t;
}
}  // namespace

LogText::LogText() {
  TextBuffers& t = Texts();
  std::lock_guard lock(t.mutex);
  if (t.free.empty()) {
    t.all.push_back(std::make_unique<std::string>());
    t.free.push_back(t.all.back().get());
  }
  text_ = t.free.back();
  t.free.pop_back();
  text_->clear();
}

LogText::~LogText() {
  TextBuffers& t = Texts();
  std::lock_guard lock(t.mutex);
  t.free.push_back(text_);
}

LogText& LogText::operator<<(double value) {
  // What an ostream writes for a float or double by default.
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%.6g", value);
  if (n > 0) text_->append(digits, std::min(static_cast<size_t>(n), sizeof digits - 1));
  return *this;
}

LogText& LogText::Printf(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  char small[160];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n > 0 && static_cast<size_t>(n) < sizeof small) {
    text_->append(small, static_cast<size_t>(n));
  } else if (n > 0) {
    const size_t at = text_->size();
    text_->resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(text_->data() + at, static_cast<size_t>(n) + 1, format, again);
    text_->resize(at + static_cast<size_t>(n));
  }
  va_end(again);
  return *this;
}

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> out;
  for (auto& l : lines_) out.push_back(l.text);
  return out;
}
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }
bool LogCapture::ContainsPrefix(std::string_view prefix) const {
  for (auto& l : lines_)
    if (l.text.starts_with(prefix)) return true;
  return false;
}
int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (auto& l : lines_)
    if (l.text == text) ++n;
  return n;
}

}  // namespace velmora
