#include "engine/os/Notifications.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <thread>

#include "engine/Assets.h"
#include "engine/DateTime.h"
#include "engine/Files.h"
#include "engine/Log.h"

extern char** environ;

namespace velmora {

namespace {
using namespace std::chrono;

constexpr const char* kUnitPrefix = "velmora-reminder-";
constexpr auto kCommandTimeout = seconds(5);

struct SchedulerState {
  bool initialized = false;
  bool available = false;
  std::map<std::string, NotificationChannel> channels;
  NotificationScheduler::Runner testRunner;
  bool testAvailable = false;
};
SchedulerState& S() {
  static SchedulerState s;
  return s;
}

bool InPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Why there is no user session to hand reminders to, or "" when there is one.
std::string MissingSession() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "XDG_RUNTIME_DIR is not set";
  // The XDG rules have a relative path ignored.
  if (runtime[0] != '/') return "XDG_RUNTIME_DIR is not an absolute path";
  std::string dir = runtime;
  if (!Files::Exists(dir + "/systemd/private") && !Files::Exists(dir + "/bus"))
    return "no systemd user instance in " + dir;
  if (!InPath("systemd-run") || !InPath("systemctl")) return "systemd-run is not installed";
  if (!InPath("notify-send")) return "notify-send (libnotify-bin) is not installed";
  return "";
}

// Starts argv[0] from PATH with the rest as its arguments, no shell; waits a bounded time.
NotificationScheduler::CommandResult RunCommand(const std::vector<std::string>& argv) {
  NotificationScheduler::CommandResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> args = argv;
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return result;
  }
  result.started = true;
  const auto deadline = steady_clock::now() + kCommandTimeout;
  char buf[512];
  for (;;) {
    int left = static_cast<int>(duration_cast<milliseconds>(deadline - steady_clock::now()).count());
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    int n = poll(&p, 1, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ssize_t got = read(fds[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (result.output.size() < 4096) result.output.append(buf, static_cast<size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return result;
    if (steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      Log::Warning("Reminder command " + argv[0] + " did not finish in time and was stopped");
      return result;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

NotificationScheduler::CommandResult Run(const std::vector<std::string>& argv) {
  return S().testRunner ? S().testRunner(argv) : RunCommand(argv);
}

std::string IconPath(const Notification& n) {
  for (const std::string& name : {n.largeIcon, n.smallIcon}) {
    if (name.empty()) continue;
    std::string path = Assets::Root() + "/images/" + name + ".png";
    if (Files::Exists(path)) return path;
  }
  return "";
}

const char* Urgency(int importance) { return importance <= 2 ? "low" : importance >= 4 ? "critical" : "normal"; }

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}
}  // namespace

void NotificationScheduler::Initialize() {
  auto& s = S();
  if (s.initialized) return;
  s.initialized = true;
  if (s.testRunner) {
    s.available = s.testAvailable;
  } else {
    std::string why = MissingSession();
    s.available = why.empty();
    if (!s.available) Log::Info("Reminders are unavailable: " + why);
  }
}

bool NotificationScheduler::Available() {
  Initialize();
  return S().available;
}

void NotificationScheduler::RegisterChannel(const NotificationChannel& channel) {
  Initialize();
  S().channels[channel.id] = channel;
}

std::string NotificationScheduler::UnitName(int id) { return kUnitPrefix + std::to_string(id); }

int NotificationScheduler::Schedule(const std::string& channelId, const Notification& n) {
  Initialize();
  const long long fire = duration_cast<seconds>(n.fireTime.time_since_epoch()).count();
  // Derived from the fire time, so that a run is repeatable; always positive.
  const int id = static_cast<int>(((fire % 2000000000) + 2000000000) % 2000000000) + 1;
  if (!S().available) return id;

  CancelAll();

  int importance = 3;
  if (auto it = S().channels.find(channelId); it != S().channels.end()) importance = it->second.importance;
  const DateTime at = DateTime::FromTimePoint(n.fireTime);
  const long long now = duration_cast<seconds>(Clock::Now().time_since_epoch()).count();
  std::vector<std::string> argv = {"systemd-run", "--user", "--quiet", "--collect", "--unit=" + UnitName(id),
                                   "--description=Velmora reminder", "--timer-property=AccuracySec=1s"};
  const long long repeat = n.repeatInterval.count();
  if (repeat <= 0) {
    argv.push_back("--on-calendar=" + at.Format("yyyy-MM-dd HH:mm:ss"));
  } else if (repeat == 86400 && fire > now && fire - now <= 86400) {
    // The next daily occurrence of that clock time is the fire time itself.
    argv.push_back("--on-calendar=*-*-* " + at.Format("HH:mm:ss"));
  } else {
    argv.push_back("--on-active=" + std::to_string(std::max(1LL, fire - now)) + "s");
    argv.push_back("--timer-property=OnUnitActiveSec=" + std::to_string(repeat) + "s");
  }
  argv.insert(argv.end(), {"--", "notify-send", "--app-name=Velmora", std::string("--urgency=") + Urgency(importance)});
  if (std::string icon = IconPath(n); !icon.empty()) argv.push_back("--icon=" + icon);
  argv.insert(argv.end(), {"--", n.title, n.text});

  CommandResult r = Run(argv);
  if (!r.started)
    Log::Warning("Cannot schedule the reminder: systemd-run could not be started");
  else if (r.exitCode != 0)
    Log::Warning("Cannot schedule the reminder: systemd-run exited with status " + std::to_string(r.exitCode));
  return id;
}

void NotificationScheduler::CancelAll() {
  Initialize();
  if (!S().available) return;
  // systemctl matches the pattern itself against the loaded units; no shell is involved.
  Run({"systemctl", "--user", "stop", std::string(kUnitPrefix) + "*.timer"});
}

NotificationScheduler::Status NotificationScheduler::CheckStatus(int id) {
  Initialize();
  if (!S().available) return Status::Unavailable;
  if (id <= 0) return Status::Unknown;
  CommandResult r = Run({"systemctl", "--user", "is-active", UnitName(id) + ".timer"});
  if (!r.started) return Status::Unknown;
  std::string state = Trim(r.output);
  // A reminder that has fired for the last time is gone from systemd, like one never made.
  return state == "active" ? Status::Scheduled : Status::Unknown;
}

const char* NotificationScheduler::StatusName(Status s) {
  switch (s) {
    case Status::Unknown: return "Unknown";
    case Status::Scheduled: return "Scheduled";
    case Status::Unavailable: return "Unavailable";
  }
  return "Unknown";
}

void NotificationScheduler::SetRunnerForTests(Runner runner, bool available) {
  S() = SchedulerState{};
  S().testRunner = std::move(runner);
  S().testAvailable = available;
}

void NotificationScheduler::Reset() { S() = SchedulerState{}; }

}  // namespace velmora
