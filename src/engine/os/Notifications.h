#pragma once
// Local reminders that fire while the game is closed. On the Linux desktop a reminder is a
// transient timer of the user's systemd instance that runs notify-send (libnotify-bin), so the
// session's notification service shows it. A game keeps one reminder: scheduling replaces the
// one before. Without a user session (headless runs, CI) the log says once that reminders are
// unavailable, and every call still answers without error.
//
// The commands run on a worker thread, one after the other in the order asked, so a slow
// systemd never stalls a frame; their answers come back on the main thread, through
// DeliverAnswers (the OS system's frame call), in the same order.
//
// Every command is started without a shell, with fixed arguments; only the notification's
// texts and times are filled in, each as one argument of its own.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  // 1 and 2 low, 3 default, 4 and up urgent
};

struct Notification {
  std::string title;
  std::string text;
  std::string smallIcon;  // image names of the assets folder; the large one is preferred
  std::string largeIcon;
  std::chrono::system_clock::time_point fireTime;
  std::chrono::seconds repeatInterval{0};  // 0: once
};

class NotificationScheduler {
 public:
  enum class Status { Unknown = 0, Scheduled = 1, Unavailable = 2 };

  // What the scheduler answers about one reminder.
  struct Answer {
    int id = 0;
    // Scheduling: Scheduled, Unavailable (no user session: nothing was made), or Unknown when
    // it failed, with the reason in `problem`. A status check: the reminder's state now.
    Status status = Status::Unknown;
    std::string problem;
  };
  using AnswerCallback = std::function<void(const Answer&)>;

  struct CommandResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    std::string output;
  };
  // Called on the worker thread.
  using Runner = std::function<CommandResult(const std::vector<std::string>& argv)>;

  // Looks for the user session once; later calls do nothing.
  static void Initialize();
  static bool Available();
  static void RegisterChannel(const NotificationChannel& channel);
  // Replaces the reminder scheduled before (by this run or an earlier one) with a new one under
  // an identifier (a positive number) that no other reminder of this run shares; `done` hears
  // how it went.
  static void Schedule(const std::string& channelId, const Notification& n, AnswerCallback done);
  static void CheckStatus(int id, AnswerCallback done);
  // Stops every reminder of the game.
  static void CancelAll();
  // On the main thread: calls the callbacks of every answer that has come in, oldest first.
  static void DeliverAnswers();
  static const char* StatusName(Status s);
  // The systemd unit of a reminder ("velmora-reminder-<id>").
  static std::string UnitName(int id);

  // Tests: run commands through this instead of starting them, and decide availability.
  static void SetRunnerForTests(Runner runner, bool available);
  // Tests: waits until every command asked for has run; answers are still delivered by
  // DeliverAnswers.
  static void WaitForCommands();
  // Waits for the commands asked for, then forgets them, their answers, the channels, the
  // availability answer and any test runner.
  static void Reset();
};

}  // namespace velmora
