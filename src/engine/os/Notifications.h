#pragma once
// Local reminders that fire while the game is closed. On the Linux desktop a reminder is a
// transient timer of the user's systemd instance that runs notify-send (libnotify-bin), so the
// session's notification service shows it. A game keeps one reminder: scheduling replaces the
// one before. Without a user session (headless runs, CI) the log says once that reminders are
// unavailable, and every call still answers without error.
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

  struct CommandResult {
    bool started = false;
    int exitCode = -1;
    std::string output;
  };
  using Runner = std::function<CommandResult(const std::vector<std::string>& argv)>;

  // Looks for the user session once; later calls do nothing.
  static void Initialize();
  static bool Available();
  static void RegisterChannel(const NotificationChannel& channel);
  // Replaces the reminder scheduled before (by this run or an earlier one); answers the new
  // reminder's identifier, a positive number.
  static int Schedule(const std::string& channelId, const Notification& n);
  static Status CheckStatus(int id);
  // Stops every reminder of the game.
  static void CancelAll();
  static const char* StatusName(Status s);
  // The systemd unit of a reminder ("velmora-reminder-<id>").
  static std::string UnitName(int id);

  // Tests: run commands through this instead of starting them, and decide availability.
  static void SetRunnerForTests(Runner runner, bool available);
  // Forgets channels, the availability answer and any test runner.
  static void Reset();
};

}  // namespace velmora
