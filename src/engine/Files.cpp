#include "engine/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <limits>

#include "engine/Log.h"

namespace velmora {
namespace fs = std::filesystem;
namespace {
std::string& DirRef() {
  static std::string dir;
  return dir;
}
std::string DefaultDataDir() {
  std::string base = Files::XdgBase("XDG_DATA_HOME", ".local/share");
  return base.empty() ? "velmora-data" : base + "/velmora";
}
}  // namespace

const std::string& Files::DataDir() {
  if (DirRef().empty()) DirRef() = DefaultDataDir();
  MakeDirs(DirRef());
  return DirRef();
}

void Files::SetDataDir(const std::string& dir) { DirRef() = dir; }

std::string Files::DataPath(const std::string& fileName) { return DataDir() + "/" + fileName; }

std::string Files::XdgBase(const char* variable, const char* homeFallback) {
  if (const char* x = std::getenv(variable); x && x[0] == '/') return x;
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/" + homeFallback;
  return "";
}

bool Files::MakeDirs(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return !ec;
}

bool Files::Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

int Files::OpenRegular(const std::string& path, std::string* reason) {
  auto fail = [&](const char* why) {
    if (reason) *reason = why;
    return -1;
  };
  // Without O_NONBLOCK opening a FIFO waits for a writer that never comes.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail("cannot be read");
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("is not a regular file");
  }
  // Reads of a regular file never block; clearing the flag keeps later readers' expectations.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> Files::ReadAll(const std::string& path) {
  return ReadAll(path, std::numeric_limits<size_t>::max() - 1, nullptr);
}

std::optional<std::string> Files::ReadAll(const std::string& path, size_t maxBytes, std::string* reason) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (reason) *reason = std::move(why);
    return std::nullopt;
  };
  auto tooLarge = [&] { return fail("is larger than " + std::to_string(maxBytes) + " bytes"); };
  std::string why;
  const int fd = OpenRegular(path, &why);
  if (fd < 0) return fail(why);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  const auto size = sized ? static_cast<unsigned long long>(st.st_size) : 0ULL;
  if (sized && size > maxBytes) return tooLarge();
  // One byte past the size, so a file that grew since the size was taken still shows. Files
  // that report no size (under /proc) are read in steps.
  constexpr size_t step = 64 * 1024;
  size_t want = std::min<size_t>(maxBytes, size > 0 ? static_cast<size_t>(size) : step) + 1;
  std::string out;
  size_t got = 0;
  for (;;) {
    out.resize(want);
    ssize_t n = ::read(fd, out.data() + got, want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot be read");
    }
    if (n == 0) break;  // the end of the file
    got += static_cast<size_t>(n);
    if (got > maxBytes) return tooLarge();
    // Grew since the size was taken, or had none: read on, up to the limit.
    if (got == want) want = std::min(maxBytes, want + step) + 1;
  }
  out.resize(got);
  return out;
}

bool Files::WriteAtomic(const std::string& path, const std::string& bytes) {
  fs::path target(path);
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // Named per process, so two writers of one folder never share a temporary file.
  std::string tmp = (dir / ("." + target.filename().string() + "." + std::to_string(::getpid()) + ".tmp")).string();
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Warning("Cannot write " + tmp + ": " + std::strerror(errno));
    return false;
  }
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Log::Warning("Cannot write " + tmp + ": " + std::strerror(errno));
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    Log::Warning("Cannot flush " + tmp + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    Log::Warning("Cannot replace " + path + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

namespace {
// The writer's process id of a name WriteAtomic makes, or 0 for any other name.
pid_t TemporaryOwner(const std::string& name) {
  if (name.size() < 7 || name[0] != '.' || !name.ends_with(".tmp")) return 0;
  size_t end = name.size() - 4;
  size_t dot = name.rfind('.', end - 1);
  if (dot == std::string::npos || dot == 0 || dot + 1 == end || end - dot - 1 > 9) return 0;
  long pid = 0;
  for (size_t i = dot + 1; i < end; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return static_cast<pid_t>(pid);
}
}  // namespace

int Files::RemoveStaleTemporaries(const std::string& dir) {
  int removed = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    pid_t owner = TemporaryOwner(name);
    if (owner <= 0) continue;
    // Another running copy of the game may be writing this one; only an orphan goes. Our own
    // id can only be a leftover of an earlier process that had it.
    if (owner != ::getpid() && (::kill(owner, 0) == 0 || errno == EPERM)) continue;
    std::error_code rec;
    if (!it->is_regular_file(rec)) continue;
    if (fs::remove(it->path(), rec)) {
      Log::Info("Removed the temporary file of an interrupted save: " + it->path().string());
      ++removed;
    }
  }
  return removed;
}

std::string Files::FreeAsideName(const std::string& path, const std::string& suffix) {
  std::string name = path + suffix;
  for (int n = 1; Exists(name); ++n) name = path + suffix + "." + std::to_string(n);
  return name;
}

std::optional<std::string> Files::MoveAside(const std::string& path, const std::string& suffix) {
  // Never replaces: a name taken between the look and the rename is tried again further on.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string target = FreeAsideName(path, suffix);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno == EEXIST) continue;
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without the no-replace rename: the look above has to do.
      std::error_code ec;
      fs::rename(path, target, ec);
      if (!ec) return target;
      Log::Warning("Cannot move " + path + " aside: " + ec.message());
      return std::nullopt;
    }
    Log::Warning("Cannot move " + path + " aside: " + std::strerror(errno));
    return std::nullopt;
  }
  Log::Warning("Cannot move " + path + " aside: no free name");
  return std::nullopt;
}

}  // namespace velmora
