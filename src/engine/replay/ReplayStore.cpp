/*
 * Keeps the folder of replay files within bounds and gathers what a recording notes about the
 * machine. List reads the folder oldest first, and both Prune and Newest rest on that order.
 * Snapshot and Restore are two ends of one path: the first reads the data folder into memory, the
 * second writes those copies into a fresh temporary folder, which Remove deletes. TimeZone,
 * Language and BuildId read the environment, system files and the loaded program.
 */
#include "engine/replay/ReplayStore.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/Files.h"

namespace velmora::replay {

namespace fs = std::filesystem;

namespace {
// Far above a profile and its store; the data folder holds nothing larger a game needs.
constexpr std::uintmax_t kMaxCopiedFile = 4u << 20;
constexpr size_t kMaxCopiedFiles = 64;

bool IsReplay(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_regular_file(ec) && e.path().extension() == kExtension;
}

struct Kept {
  fs::path path;
  fs::file_time_type time;
  std::uintmax_t size;
};

// Oldest first: by time written, then by name, which starts with the time it began.
std::vector<Kept> List(const std::string& dir) {
  std::vector<Kept> out;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing: the loop then does not
  // run and the list is empty.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsReplay(*it)) continue;
    std::error_code e2;
    const auto t = it->last_write_time(e2);
    const auto n = it->file_size(e2);
    if (!e2) out.push_back({it->path(), t, n});
  }
  std::sort(out.begin(), out.end(), [](const Kept& a, const Kept& b) {
    return a.time != b.time ? a.time < b.time : a.path.filename() < b.path.filename();
  });
  return out;
}

// Callback for dl_iterate_phdr, with data pointing at the string to fill. A non-zero result stops
// the walk, and both exits return 1, so the shared libraries that follow are not searched.
int NoteBuildId(dl_phdr_info* info, size_t, void* data) {
  // The first object is the program itself.
  auto* out = static_cast<std::string*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
    const char* end = p + ph.p_memsz;
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      const auto* n = reinterpret_cast<const ElfW(Nhdr)*>(p);
      const char* name = p + sizeof(ElfW(Nhdr));
      // Name and descriptor are each padded to four bytes: a length of 5 gives (5 + 3) & ~3 = 8,
      // while 4 stays 4.
      const char* desc = name + ((n->n_namesz + 3) & ~3u);
      if (desc + n->n_descsz > end) break;
      if (n->n_type == NT_GNU_BUILD_ID && n->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        static constexpr char hex[] = "0123456789abcdef";
        for (size_t k = 0; k < n->n_descsz; ++k) {
          const auto b = static_cast<unsigned char>(desc[k]);
          out->push_back(hex[b >> 4]);
          out->push_back(hex[b & 15]);
        }
        return 1;
      }
      p = desc + ((n->n_descsz + 3) & ~3u);
    }
  }
  return 1;
}
}  // namespace

std::string ReplayStore::DefaultDir() {
  const std::string base = Files::XdgBase("XDG_STATE_HOME", ".local/state");
  return base.empty() ? "" : base + "/velmora/replays";
}

std::string ReplayStore::NewPath(const std::string& dir) {
  // The machine's clock, not the game's: naming the file is not something the game replays.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char name[64];
  std::strftime(name, sizeof name, "velmora-%Y%m%d-%H%M%S", &tm);
  // The process id keeps two runs that start within the same second apart.
  return dir + "/" + name + "-" + std::to_string(getpid()) + kExtension;
}

void ReplayStore::Prune(const std::string& dir, const std::string& spare, int keep, std::uint64_t bytes) {
  std::vector<Kept> all = List(dir);
  std::uint64_t total = 0;
  for (const Kept& k : all) total += k.size;
  size_t count = all.size();
  std::error_code ec;
  for (const Kept& k : all) {
    // Both limits must hold before the loop stops. With keep 20 and 22 small replays, the two
    // oldest go; a large total removes more. A negative keep counts as 0.
    if (count <= static_cast<size_t>(std::max(keep, 0)) && total <= bytes) break;
    // equivalent compares the files themselves, so another spelling of the path still matches. The
    // spared file stays in count and total, so it uses up part of the limits and the loop goes on
    // to newer files.
    if (!spare.empty() && fs::equivalent(k.path, spare, ec)) continue;
    // Another run may have taken it first; what counts is that it is gone.
    fs::remove(k.path, ec);
    --count;
    total -= k.size;
  }
}

std::optional<std::string> ReplayStore::Newest(const std::string& dir) {
  std::vector<Kept> all = List(dir);
  if (all.empty()) return std::nullopt;
  return all.back().path.string();
}

std::vector<FileCopy> ReplayStore::Snapshot(const std::string& dataDir) {
  std::vector<FileCopy> out;
  std::error_code ec;
  for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    const std::string name = it->path().filename().string();
    // A dot file is a write under way (Files::WriteAtomic's temporary).
    if (name.empty() || name[0] == '.' || it->file_size(e2) > kMaxCopiedFile) continue;
    if (auto bytes = Files::ReadAll(it->path().string())) out.push_back({name, std::move(*bytes)});
    if (out.size() >= kMaxCopiedFiles) break;
  }
  // Directory order is unspecified; sorting makes the same set of files give the same list.
  std::sort(out.begin(), out.end(), [](const FileCopy& a, const FileCopy& b) { return a.name < b.name; });
  return out;
}

std::string ReplayStore::Restore(const std::vector<FileCopy>& files, std::string* why) {
  std::error_code ec;
  std::string base = fs::temp_directory_path(ec).string();
  if (ec || base.empty()) base = "/tmp";
  std::string pattern = base + "/velmora-replay-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name from here on.
  if (!mkdtemp(pattern.data())) {
    if (why) *why = "cannot make a folder in " + base + ": " + std::strerror(errno);
    return "";
  }
  for (const FileCopy& f : files) {
    if (!Files::WriteAtomic(pattern + "/" + f.name, f.bytes)) {
      if (why) *why = "cannot write " + f.name + " in " + pattern;
      // A half-filled folder is taken away again, so the caller gets every file or an empty path.
      Remove(pattern);
      return "";
    }
  }
  return pattern;
}

void ReplayStore::Remove(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Tries TZ, then /etc/timezone, then the target of the /etc/localtime link; the first that gives a
// name wins.
std::string ReplayStore::TimeZone() {
  if (const char* tz = std::getenv("TZ"); tz && *tz) return tz;
  if (auto text = Files::ReadAll("/etc/timezone")) {
    std::string t = *text;
    while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
    if (!t.empty()) return t;
  }
  std::error_code ec;
  const fs::path target = fs::read_symlink("/etc/localtime", ec);
  if (ec) return "";
  const std::string s = target.string();
  const auto at = s.find("zoneinfo/");
  // Skips the nine characters of "zoneinfo/": /usr/share/zoneinfo/Europe/Berlin gives
  // Europe/Berlin.
  return at == std::string::npos ? "" : s.substr(at + 9);
}

std::vector<std::pair<std::string, std::string>> ReplayStore::Language() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) out.emplace_back(name, v);
  return out;
}

std::string ReplayStore::BuildId() {
  std::string id;
  dl_iterate_phdr(NoteBuildId, &id);
  return id.empty() ? "unknown" : id;
}

}  // namespace velmora::replay
