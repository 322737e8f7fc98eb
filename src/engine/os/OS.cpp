/*
 * Starts an external opener program for web, mail and store addresses, and supplies the game's
 * device and advertising identifiers. An address that passes the scheme check gets a process,
 * which joins a list in the shared state; later reaping calls poll that list and tell callers how
 * their opener ended. Identifiers come from system or data files and are created when those hold
 * nothing usable. Results that depend on the desktop or the machine pass through the replay
 * session, so a playback sees the recorded ones. The shared state has no lock, so calls must not
 * overlap between threads.
 */
#include "engine/os/OS.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "engine/App.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/os/Sha256.h"
#include "engine/replay/Session.h"

extern char** environ;

namespace velmora {

namespace {
const std::vector<std::string> kMachineIdPaths = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
// An identifier is a line of a few dozen characters; anything far larger is not one.
constexpr size_t kMaxIdBytes = 4096;

struct OSState {
  std::string opener = "xdg-open";
  std::vector<std::string> machineIdPaths = kMachineIdPaths;
  struct Child {
    pid_t pid;
    std::function<void(bool)> done;
  };
  std::vector<Child> children;
  std::vector<OS::AdvertisingIdCallback> adIdRequests;
};
OSState& S() {
  static OSState s;
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast keeps bytes above 0x7f from reaching tolower as negative values, which is undefined.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only schemes that open a page or a store listing; file:, javascript: and the like could
// make the opener run or reveal local things.
bool AllowedAddress(std::string_view address, std::string& why) {
  if (address.empty()) {
    why = "empty address";
    return false;
  }
  // Read as unsigned, so UTF-8 bytes from 0x80 up do not count as control characters.
  for (unsigned char c : address)
    if (c < 0x20 || c == 0x7f) {
      why = "control character in address";
      return false;
    }
  auto colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    why = "no scheme";
    return false;
  }
  std::string scheme = Lower(address.substr(0, colon));
  if (scheme == "http" || scheme == "https") {
    if (address.substr(colon + 1, 2) != "//" || address.size() <= colon + 3) {
      why = "malformed web address";
      return false;
    }
    return true;
  }
  if (scheme == "appstream") {
    // The desktop's software centre, asked for one component by its AppStream id.
    std::string_view id = address.substr(colon + 1);
    if (!id.starts_with("//") || id.size() <= 2 ||
        !std::all_of(id.begin() + 2, id.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; })) {
      why = "malformed appstream address";
      return false;
    }
    return true;
  }
  // These need no slashes, only at least one character after the colon; what it says is not
  // checked.
  if (scheme == "mailto" || scheme == "market") {
    if (address.size() <= colon + 1) {
      why = "empty " + scheme + " address";
      return false;
    }
    return true;
  }
  why = "scheme '" + scheme + "' is not allowed";
  return false;
}

// Answers whether the opener succeeded.
bool LogExit(pid_t pid, int status) {
  (void)pid;
  const std::string& prog = S().opener;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    Log::Warning("Opening an address failed: " + prog + " exited with status " +
                 std::to_string(WEXITSTATUS(status)));
    return false;
  }
  if (WIFSIGNALED(status)) {
    Log::Warning("Opening an address failed: " + prog + " ended by signal " + std::to_string(WTERMSIG(status)));
    return false;
  }
  return true;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string RandomHex(size_t bytes) {
  std::random_device rd;
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    unsigned b = rd() & 0xff;
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// An empty text is not hex, so a blank id file counts as holding no id.
bool IsHex(std::string_view s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return !s.empty();
}

bool IsUuid(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    // The groups are 8-4-4-4-12 digits, which puts the dashes at these offsets. The version digit
    // is not checked, so a kept UUID of another version is accepted too.
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

std::string NewUuidV4() {
  std::random_device rd;
  std::array<unsigned char, 16> b{};
  for (auto& x : b) x = static_cast<unsigned char>(rd() & 0xff);
  // The high four bits become the version, 4, and the top two bits of byte 8 the variant, binary
  // 10: 0xab turns into 0x4b here, and 0xff into 0xbf below.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  return out;
}
}  // namespace

std::string OS::AddressProblem(std::string_view address) {
  std::string why;
  return AllowedAddress(address, why) ? "" : why;
}

bool OS::OpenURL(std::string_view address) { return OpenURL(address, nullptr); }

bool OS::OpenURL(std::string_view address, std::function<void(bool opened)> done) {
  // Finished openers are collected first, so callbacks of earlier addresses can run inside this
  // call, before the new address is even checked.
  ReapChildren();
  std::string why;
  if (!AllowedAddress(address, why)) {
    Log::Warning("Refusing to open address '" + std::string(address) + "': " + why);
    return false;
  }
  // Own copies, because the argument array needs writable, null-terminated strings and a
  // string_view promises neither.
  std::string prog = S().opener;
  std::string arg(address);
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = -1;
  int rc = 0;
  // A playback opens nothing on the desktop: whether the opener started, and later how it
  // ended, come from the recording.
  const bool started = replay::Number(replay::Channel::UrlStart, [&] {
    // When the result comes from a recording this does not run: pid stays -1 and rc stays 0, which
    // is why the warning below falls back to ENOENT.
    rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    return rc == 0 ? 1 : 0;
  }) == 1;
  if (!started) {
    Log::Warning("Cannot open address: starting " + prog + " failed: " + std::strerror(rc != 0 ? rc : ENOENT));
    return false;
  }
  S().children.push_back({pid, std::move(done)});
  Log::Info("Opening address " + arg);
  return true;
}

void OS::ReapChildren() {
  auto& kids = S().children;
  std::vector<std::pair<std::function<void(bool)>, bool>> answers;
  for (size_t i = 0; i < kids.size();) {
    const pid_t pid = kids[i].pid;
    // 0 means still running, 1 opened, 2 failed. An error from waitpid also gives 2, so a child
    // that cannot be waited for leaves the list instead of being polled forever.
    const std::int64_t state = replay::Number(replay::Channel::UrlDone, [pid] {
      int status = 0;
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == 0) return 0;
      return r == pid && LogExit(r, status) ? 1 : 2;
    });
    if (state == 0) {
      ++i;
      continue;
    }
    const bool ok = state == 1;
    // The callback is moved out before the erase destroys its entry. The index then stays put,
    // since the next child slides into this slot.
    if (kids[i].done) answers.emplace_back(std::move(kids[i].done), ok);
    kids.erase(kids.begin() + static_cast<long>(i));
  }
  // After the list is settled: an answer may open another address.
  for (auto& [done, ok] : answers) done(ok);
}

void OS::WaitForChildrenForTests() {
  // The list is taken out before any callback runs, so one that opens another address adds to a
  // fresh list; that new opener is not waited for here.
  auto kids = std::move(S().children);
  S().children.clear();
  for (auto& kid : kids) {
    int status = 0;
    pid_t r;
    // A signal can interrupt the blocking wait, which is then simply repeated.
    do {
      r = waitpid(kid.pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    const bool ok = r == kid.pid && LogExit(kid.pid, status);
    if (kid.done) kid.done(ok);
  }
}

void OS::SetUrlOpener(std::string program) { S().opener = program.empty() ? "xdg-open" : std::move(program); }

void OS::MoveTaskToBack() { App::MoveToBackground(); }

void OS::Quit() { App::Quit(); }

namespace {
// Takes the first system file whose trimmed text is hex, then the kept "device_id", then a new
// random id of 32 digits. Only the prefixed hash is returned, whichever source was used.
std::string MachineScopedId() {
  std::string id;
  for (const auto& path : S().machineIdPaths) {
    if (auto text = Files::ReadAll(path, kMaxIdBytes, nullptr)) {
      id = Trim(*text);
      if (IsHex(id)) break;
      // Text that failed the check must not survive the loop, or the fallback below would be
      // skipped.
      id.clear();
    }
  }
  if (id.empty()) {
    std::string path = Files::DataPath("device_id");
    if (auto text = Files::ReadAll(path, kMaxIdBytes, nullptr); text && IsHex(Trim(*text))) {
      id = Trim(*text);
    } else {
      id = RandomHex(16);
      // A failed write still gives a usable id, but it is held nowhere else, so the next time this
      // runs it makes a different one.
      if (!Files::WriteAtomic(path, id + "\n")) Log::Warning("Cannot keep the device id in " + path);
    }
  }
  return Sha256::Hex("velmora:" + id);
}

// A missing file quietly leads to a new id; one that exists without a valid UUID is replaced with
// a warning. Lowercasing gives a file edited to capitals the same id as before.
std::string KeptAdvertisingId() {
  std::string path = Files::DataPath("advertising_id");
  if (Files::Exists(path)) {
    auto text = Files::ReadAll(path, kMaxIdBytes, nullptr);
    std::string id = text ? Trim(*text) : std::string();
    if (IsUuid(id)) return Lower(id);
    Log::Warning("Replacing an unreadable advertising id in " + path);
  }
  std::string id = NewUuidV4();
  if (!Files::WriteAtomic(path, id + "\n")) Log::Warning("Cannot keep the advertising id in " + path);
  return id;
}
}  // namespace

// Both are the machine's and the folder's own: a playback elsewhere must see the recorded ones.
std::string OS::DeviceUniqueIdentifier() { return replay::Text(replay::Channel::DeviceId, MachineScopedId); }

std::string OS::AdvertisingIdentifier() { return replay::Text(replay::Channel::AdvertisingId, KeptAdvertisingId); }

void OS::RequestAdvertisingIdentifier(AdvertisingIdCallback callback) {
  if (callback) S().adIdRequests.push_back(std::move(callback));
}

void OS::SetMachineIdPathsForTests(std::vector<std::string> paths) { S().machineIdPaths = std::move(paths); }

// Openers still running stay in the list, so they are reaped later and their callbacks still run.
void OS::Reset() {
  S().opener = "xdg-open";
  S().machineIdPaths = kMachineIdPaths;
  S().adIdRequests.clear();
}

void OS::AnswerPendingRequests() {
  // Returning early means the advertising id is not looked up or created until someone has asked
  // for it.
  if (S().adIdRequests.empty()) return;
  // Emptying the queue before the calls lets a callback ask again without disturbing the loop; its
  // request is answered by the next call.
  auto pending = std::move(S().adIdRequests);
  S().adIdRequests.clear();
  std::string id = OS::AdvertisingIdentifier();
  for (auto& cb : pending) cb(id, true, "");
}

}  // namespace velmora
