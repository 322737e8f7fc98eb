#include "engine/os/Notifications.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "engine/Assets.h"
#include "engine/DateTime.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/replay/Session.h"

extern char** environ;

namespace velmora {

namespace {
using namespace std::chrono;
using Answer = NotificationScheduler::Answer;
using Runner = NotificationScheduler::Runner;

constexpr const char* kUnitPrefix = "velmora-reminder-";
constexpr auto kCommandTimeout = seconds(5);
constexpr int kIdRange = 2000000000;

// Main thread only.
struct SchedulerState {
  bool initialized = false;
  bool available = false;
  std::map<std::string, NotificationChannel> channels;
  Runner testRunner;
  bool testAvailable = false;
  int lastId = 0;
  // Answers asked for and not yet delivered; a playback keeps who asked, and hands them the
  // recorded answers when the recording says they came.
  int outstanding = 0;
  struct Asked {
    NotificationScheduler::AnswerCallback done;
    int id;
  };
  std::deque<Asked> replayed;
};
SchedulerState& S() {
  static SchedulerState s;
  return s;
}

struct Delivery {
  NotificationScheduler::AnswerCallback done;
  Answer answer;
  std::vector<std::string> warnings;
};
// Runs on the worker thread; what it answers is delivered on the main thread.
using Job = std::function<Delivery()>;

// Shared by the main thread and the worker, under the lock. Never destroyed: a worker stuck in
// a command may still be running while the process exits.
struct Worker {
  std::mutex m;
  std::condition_variable idle;
  std::deque<Job> jobs;
  std::vector<Delivery> ready;
  std::thread thread;
  bool running = false;
};
Worker& W() {
  static Worker* w = new Worker;
  return *w;
}

void WorkLoop() {
  pthread_setname_np(pthread_self(), "velmora-remind");
  std::unique_lock lock(W().m);
  while (!W().jobs.empty()) {
    Job job = std::move(W().jobs.front());
    W().jobs.pop_front();
    lock.unlock();
    Delivery d = job();
    lock.lock();
    if (d.done || !d.warnings.empty()) W().ready.push_back(std::move(d));
  }
  W().running = false;
  W().idle.notify_all();
}

void Post(Delivery d) {
  std::lock_guard lock(W().m);
  W().ready.push_back(std::move(d));
}

void Enqueue(Job job) {
  std::unique_lock lock(W().m);
  W().jobs.push_back(std::move(job));
  if (W().running) return;
  // A worker that found its queue empty has left its loop; it ends at once.
  if (W().thread.joinable()) W().thread.join();
  try {
    W().running = true;
    W().thread = std::thread(WorkLoop);
  } catch (const std::system_error&) {
    // No thread to be had: the commands run here, late but not lost.
    W().running = false;
    std::deque<Job> jobs = std::move(W().jobs);
    W().jobs.clear();
    lock.unlock();
    for (Job& j : jobs) Post(j());
  }
}

// Looks for an executable in each PATH directory, skipping empty entries. With "/usr/bin:/bin" the
// parts end at 8 and 13; start then becomes 14, past the size, and the loop stops.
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
      result.timedOut = true;
      return result;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The runner a job uses, taken when it is asked for: tests may change it later.
Runner CurrentRunner() {
  if (S().testRunner) return S().testRunner;
  return RunCommand;
}

std::string TimedOut(const std::vector<std::string>& argv) {
  return "Reminder command " + argv[0] + " did not finish in time and was stopped";
}

std::vector<std::string> StopArgv() {
  // systemctl matches the pattern itself against the loaded units; no shell is involved.
  return {"systemctl", "--user", "stop", std::string(kUnitPrefix) + "*.timer"};
}

// Takes the first icon whose file exists, the large one before the small one; "" makes Schedule
// leave out the icon option.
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

// Unit names come from the id, and a unit being stopped may linger a moment under its name, so
// no two reminders may share one: not two of this run, nor one of a run a second before. With
// no session nothing is made, and the id, from the fire time, keeps a headless run repeatable.
// While a replay plays, who asked waits for the recorded answer; answers whether it does.
bool Replayed(NotificationScheduler::AnswerCallback& done, int id) {
  if (!replay::IsPlaying()) return false;
  if (done) S().replayed.push_back({std::move(done), id});
  return true;
}

int NextId(long long fire) {
  int id = 0;
  if (S().available) {
    id = static_cast<int>(replay::Number(replay::Channel::ReminderId, [] {
      std::random_device rd;
      return static_cast<std::int64_t>(rd() % static_cast<unsigned>(kIdRange)) + 1;
    }));
  } else {
    id = static_cast<int>(((fire % kIdRange) + kIdRange) % kIdRange) + 1;
  }
  if (id == S().lastId) id = id % kIdRange + 1;
  S().lastId = id;
  return id;
}
}  // namespace

void NotificationScheduler::Initialize() {
  auto& s = S();
  if (s.initialized) return;
  s.initialized = true;
  if (s.testRunner) {
    s.available = s.testAvailable;
  } else {
    std::string why = replay::Text(replay::Channel::Session, MissingSession);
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

void NotificationScheduler::Schedule(const std::string& channelId, const Notification& n, AnswerCallback done) {
  Initialize();
  const long long fire = duration_cast<seconds>(n.fireTime.time_since_epoch()).count();
  const int id = NextId(fire);
  if (done) ++S().outstanding;
  if (!S().available) {
    if (!Replayed(done, id)) Post({std::move(done), Answer{id, Status::Unavailable, ""}, {}});
    return;
  }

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
  // Nothing is scheduled on the desktop of one watching a replay.
  if (Replayed(done, id)) return;

  Enqueue([run = CurrentRunner(), argv = std::move(argv), id, done = std::move(done)]() mutable {
    Delivery d{std::move(done), Answer{id, Status::Unknown, ""}, {}};
    const std::vector<std::string> stop = StopArgv();
    if (run(stop).timedOut) d.warnings.push_back(TimedOut(stop));
    const CommandResult r = run(argv);
    if (!r.started)
      d.answer.problem = "systemd-run could not be started";
    else if (r.timedOut)
      d.answer.problem = "systemd-run did not finish in time and was stopped";
    else if (r.exitCode != 0)
      d.answer.problem = "systemd-run exited with status " + std::to_string(r.exitCode);
    else
      d.answer.status = Status::Scheduled;
    return d;
  });
}

void NotificationScheduler::CancelAll() {
  Initialize();
  if (!S().available || replay::IsPlaying()) return;
  Enqueue([run = CurrentRunner()] {
    Delivery d;
    const std::vector<std::string> stop = StopArgv();
    if (run(stop).timedOut) d.warnings.push_back(TimedOut(stop));
    return d;
  });
}

void NotificationScheduler::CheckStatus(int id, AnswerCallback done) {
  Initialize();
  if (done) ++S().outstanding;
  if (Replayed(done, id)) return;
  if (!S().available || id <= 0) {
    Post({std::move(done), Answer{id, S().available ? Status::Unknown : Status::Unavailable, ""}, {}});
    return;
  }
  Enqueue([run = CurrentRunner(), id, done = std::move(done)]() mutable {
    Delivery d{std::move(done), Answer{id, Status::Unknown, ""}, {}};
    const std::vector<std::string> argv = {"systemctl", "--user", "is-active", UnitName(id) + ".timer"};
    const CommandResult r = run(argv);
    if (r.timedOut) d.warnings.push_back(TimedOut(argv));
    // A reminder that has fired for the last time is gone from systemd, like one never made.
    if (r.started && !r.timedOut && Trim(r.output) == "active") d.answer.status = Status::Scheduled;
    return d;
  });
}

void NotificationScheduler::DeliverAnswers() {
  std::vector<Delivery> ready;
  const bool awaited = S().outstanding > 0;
  if (replay::IsPlaying()) {
    if (!awaited) return;
    const std::int64_t n = replay::Number(replay::Channel::ReminderCount, [] { return 0; });
    for (std::int64_t i = 0; i < n && !S().replayed.empty(); ++i) {
      SchedulerState::Asked asked = std::move(S().replayed.front());
      S().replayed.pop_front();
      ready.push_back({std::move(asked.done), Answer{asked.id, Status::Unknown, ""}, {}});
    }
  } else {
    {
      std::lock_guard lock(W().m);
      ready.swap(W().ready);
    }
    // While answers are awaited, a replay notes how many came in each frame, none too.
    if (awaited) {
      const auto answers = std::count_if(ready.begin(), ready.end(), [](const Delivery& d) { return d.done != nullptr; });
      replay::Number(replay::Channel::ReminderCount, [answers] { return static_cast<std::int64_t>(answers); });
    }
    if (ready.empty()) return;
  }
  for (Delivery& d : ready) {
    if (!d.done) continue;
    --S().outstanding;
    const replay::Answer a = replay::Ask(replay::Channel::Reminder, [&d] {
      replay::Answer live;
      live.number = static_cast<int>(d.answer.status);
      live.text = d.answer.problem;
      return live;
    });
    d.answer.status = static_cast<Status>(std::clamp<std::int64_t>(a.number, 0, 2));
    d.answer.problem = a.text;
  }
  for (Delivery& d : ready) {
    for (const std::string& w : d.warnings) Log::Warning(w);
    if (d.done) d.done(d.answer);
  }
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
  Reset();
  S().testRunner = std::move(runner);
  S().testAvailable = available;
}

void NotificationScheduler::WaitForCommands() {
  std::unique_lock lock(W().m);
  W().idle.wait(lock, [] { return !W().running; });
  if (W().thread.joinable()) W().thread.join();
}

void NotificationScheduler::Reset() {
  WaitForCommands();
  {
    std::lock_guard lock(W().m);
    W().ready.clear();
  }
  S() = SchedulerState{};
}

}  // namespace velmora
