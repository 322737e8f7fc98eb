/*
 * Checks how NotificationScheduler turns reminders into systemctl and systemd-run commands, and
 * how their results come back as answers. SchedulerTest freezes the clock and, through Record,
 * swaps the real command runner for one that stores each argument list and reports success.
 * Commands run off the main thread and answers arrive during later frames, so ScheduleNow and
 * StatusNow ask, call Settle, and then return what came in. Some tests install runners of their
 * own to stall or fail a command, and the last one uses the real systemd where a user session
 * exists.
 */
#include <algorithm>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Assets.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/os/Notifications.h"
#include "support/EngineFixture.h"
#include "support/Environment.h"

namespace velmora::test {
namespace {

using Argv = std::vector<std::string>;

// Records every command instead of starting it; "systemctl is-active" answers `activeAnswer`.
class SchedulerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Time stands still at 14:35:20 however many frames a test steps, so the delays and calendar
    // times in the expected commands are exact.
    now = DateTime{2024, 3, 10, 14, 35, 20};
    const Clock::TimePoint at = now.ToTimePoint();
    Clock::Set([at] { return at; });
  }
  void TearDown() override {
    Clock::Set(nullptr);
    NotificationScheduler::Reset();
    EngineTest::TearDown();
  }
  // The available flag takes the place of looking for a user session. The runner is called on
  // another thread, so commands should be read or cleared only once Settle has waited for the work
  // to end.
  void Record(bool available) {
    NotificationScheduler::SetRunnerForTests(
        [this](const Argv& argv) {
          commands.push_back(argv);
          NotificationScheduler::CommandResult r;
          r.started = true;
          r.exitCode = 0;
          // The size check keeps short commands from being indexed past their end. In a
          // systemd-run command the same place holds "--quiet", so it gets an empty output.
          if (argv.size() > 2 && argv[2] == "is-active") r.output = activeAnswer;
          return r;
        },
        available);
  }
  using Answer = NotificationScheduler::Answer;
  // Lets the commands asked for run and their answers come in, as the frames do.
  static void Settle() {
    // The order within a round matters: the commands finish first, then a frame delivers their
    // answers. Several rounds leave room for work that begins only after an earlier one.
    for (int i = 0; i < 3; ++i) {
      NotificationScheduler::WaitForCommands();
      Step();
    }
  }
  static Answer ScheduleNow(const std::string& channel, const Notification& n) {
    std::optional<Answer> got;
    // The callback writes to a local variable, so the answer has to arrive within Settle, before
    // this function returns.
    NotificationScheduler::Schedule(channel, n, [&](const Answer& a) { got = a; });
    Settle();
    EXPECT_TRUE(got.has_value()) << "no answer to the scheduling";
    return got.value_or(Answer{});
  }
  static NotificationScheduler::Status StatusNow(int id) {
    std::optional<Answer> got;
    NotificationScheduler::CheckStatus(id, [&](const Answer& a) { got = a; });
    Settle();
    EXPECT_TRUE(got.has_value()) << "no answer to the status check";
    // A missing answer also reads as Unknown, but the check above has failed by then, so a test
    // that expects Unknown cannot pass by accident.
    return got ? got->status : NotificationScheduler::Status::Unknown;
  }
  static Notification Reminder(DateTime at, std::chrono::seconds repeat) {
    Notification n;
    n.title = "Daily reward";
    // The semicolon and the $(...) would mean something to a shell. Tests expect the text back
    // unchanged as one argument, which shows that no shell is involved.
    n.text = "Free gift for today; $(rm -rf ~)";
    n.fireTime = at.ToTimePoint();
    n.repeatInterval = repeat;
    return n;
  }
  DateTime now;
  std::vector<Argv> commands;
  std::string activeAnswer = "active\n";
};

TEST_F(SchedulerTest, ADailyReminderReplacesThePreviousOneWithATransientUserTimer) {
  Record(true);
  NotificationScheduler::RegisterChannel({"Velmora_Notifications", "Velmora Notifications", "Notifications from Velmora", 3});
  // One day on and 14 hours back from 14:35:20 is 00:35:20 tomorrow. That is 10 hours away, within
  // one repeat interval, so a daily calendar time first fires at the right moment.
  const Answer first = ScheduleNow("Velmora_Notifications", Reminder(now.AddDays(1).AddHours(-14), std::chrono::hours(24)));
  EXPECT_EQ(first.status, NotificationScheduler::Status::Scheduled);
  const int id = first.id;
  ASSERT_GT(id, 0);
  ASSERT_EQ(commands.size(), 2u);
  // The pattern matches the timers of all earlier reminders, so their ids need not be known to
  // stop them.
  EXPECT_EQ(commands[0], (Argv{"systemctl", "--user", "stop", "velmora-reminder-*.timer"}));
  const std::string unit = "--unit=velmora-reminder-" + std::to_string(id);
  // The first "--" ends the options of systemd-run and the second those of notify-send, so a title
  // that begins with a dash is still taken as text.
  EXPECT_EQ(commands[1], (Argv{"systemd-run", "--user", "--quiet", "--collect", unit, "--description=Velmora reminder",
                               "--timer-property=AccuracySec=1s", "--on-calendar=*-*-* 00:35:20", "--", "notify-send",
                               "--app-name=Velmora", "--urgency=normal", "--", "Daily reward",
                               "Free gift for today; $(rm -rf ~)"}));

  // The next opening's reminder stops every earlier one first, and its unit has a name of its
  // own even for the same fire time: a stopped unit may linger under its name.
  const int next = ScheduleNow("Velmora_Notifications", Reminder(now.AddDays(1).AddHours(-14), std::chrono::hours(24))).id;
  EXPECT_NE(next, id);
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[2], commands[0]);
  // Index 4 is the unit argument, as in the full list above.
  EXPECT_EQ(commands[3][4], "--unit=velmora-reminder-" + std::to_string(next));

  EXPECT_EQ(StatusNow(next), NotificationScheduler::Status::Scheduled);
  EXPECT_EQ(commands.back(), (Argv{"systemctl", "--user", "is-active", "velmora-reminder-" + std::to_string(next) + ".timer"}));
  activeAnswer = "inactive\n";
  // The runner reports exit code 0 here as well, so it is the printed word that decides between
  // Scheduled and Unknown.
  EXPECT_EQ(StatusNow(id), NotificationScheduler::Status::Unknown);
}

// A single reminder gets a full date. Repeating ones that do not fit a daily time get a delay and
// an interval in seconds: two days are 2 * 86400 = 172800, then every 86400.
TEST_F(SchedulerTest, OtherTimingsUseADateOrAMonotonicRepeat) {
  Record(true);
  struct Case {
    DateTime at;
    std::chrono::seconds repeat;
    Argv timing;
  } cases[] = {
      {{2024, 3, 12, 9, 0, 0}, std::chrono::seconds(0), {"--on-calendar=2024-03-12 09:00:00"}},
      // Two days away: a daily calendar time would fire tomorrow already.
      {now.AddDays(2), std::chrono::hours(24), {"--on-active=172800s", "--timer-property=OnUnitActiveSec=86400s"}},
      {now.AddSeconds(600), std::chrono::hours(1), {"--on-active=600s", "--timer-property=OnUnitActiveSec=3600s"}},
  };
  for (const Case& c : cases) {
    commands.clear();
    ScheduleNow("none", Reminder(c.at, c.repeat));
    ASSERT_EQ(commands.size(), 2u);
    const Argv& run = commands[1];
    // Seven arguments come before the timing: the program, three flags, the unit, the description
    // and the accuracy. The "--" checked below must follow at once, so an extra timing argument
    // would be noticed.
    Argv timing(run.begin() + 7, run.begin() + 7 + static_cast<long>(c.timing.size()));
    EXPECT_EQ(timing, c.timing) << c.at.ToString();
    EXPECT_EQ(run[7 + c.timing.size()], "--");
  }
}

// The reminder carries the game's picture when the images hold it; the large one is preferred.
TEST_F(SchedulerTest, TheNotificationShowsTheFirstIconTheImagesHold) {
  Record(true);
  const std::string images = Assets::Root() + "/images/";
  struct Case {
    std::string large, small, icon;
  } cases[] = {
      {"large_icon", "small_icon", "--icon=" + images + "large_icon.png"},
      {"no_such_icon", "small_icon", "--icon=" + images + "small_icon.png"},
      {"no_such_icon", "", ""},
  };
  for (const Case& c : cases) {
    commands.clear();
    Notification n = Reminder(now.AddDays(1), std::chrono::hours(24));
    n.largeIcon = c.large;
    n.smallIcon = c.small;
    ScheduleNow("none", n);
    ASSERT_EQ(commands.size(), 2u);
    const Argv& run = commands[1];
    // Searched for rather than indexed, as the number of timing arguments before it varies.
    const auto sendAt = std::find(run.begin(), run.end(), "notify-send");
    ASSERT_NE(sendAt, run.end());
    const Argv send(sendAt, run.end());
    const Argv expected = c.icon.empty()
                              ? Argv{"notify-send", "--app-name=Velmora", "--urgency=normal", "--", n.title, n.text}
                              : Argv{"notify-send", "--app-name=Velmora", "--urgency=normal", c.icon, "--", n.title, n.text};
    EXPECT_EQ(send, expected) << c.large << " / " << c.small;
  }
}

// A systemd that does not answer must not hold a frame: the commands run elsewhere, and their
// answers come back on the main thread once they have ended.
TEST_F(SchedulerTest, ASlowCommandRunsOffTheMainThreadAndAnswersOnIt) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::thread::id> ranOn;
  NotificationScheduler::SetRunnerForTests(
      [&](const Argv& argv) {
        ranOn.push_back(std::this_thread::get_id());
        // Holds the scheduling command until the test lets go. The limit of 5 seconds means that a
        // runner called on the main thread ends in a failure and not in a deadlock.
        if (argv[0] == "systemd-run") released.wait_for(std::chrono::seconds(5));
        NotificationScheduler::CommandResult r;
        r.started = true;
        r.exitCode = 0;
        return r;
      },
      true);
  std::vector<std::thread::id> answeredOn;
  // Called directly, since ScheduleNow would wait for the command that is being held.
  NotificationScheduler::Schedule("c", Reminder(now.AddDays(1), std::chrono::hours(24)),
                                  [&](const Answer& a) {
                                    answeredOn.push_back(std::this_thread::get_id());
                                    EXPECT_EQ(a.status, NotificationScheduler::Status::Scheduled);
                                  });
  Step(30);  // half a second of frames while systemd-run hangs
  EXPECT_TRUE(answeredOn.empty());
  release.set_value();
  Settle();
  ASSERT_EQ(answeredOn, (std::vector<std::thread::id>{mainThread}));
  // Both the stop of earlier timers and systemd-run itself, neither of them on the main thread.
  ASSERT_EQ(ranOn.size(), 2u);
  for (const std::thread::id& t : ranOn) EXPECT_NE(t, mainThread);
}

// A failed scheduling says so, with the reason, and never as a reminder that is set.
TEST_F(SchedulerTest, AFailedSchedulingAnswersWhy) {
  struct Case {
    NotificationScheduler::CommandResult result;
    const char* problem;
  } cases[] = {
      {{false, false, -1, ""}, "systemd-run could not be started"},
      {{true, false, 1, ""}, "systemd-run exited with status 1"},
      {{true, true, -1, ""}, "systemd-run did not finish in time and was stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    NotificationScheduler::SetRunnerForTests(
        [&](const Argv& argv) {
          NotificationScheduler::CommandResult ok;
          ok.started = true;
          ok.exitCode = 0;
          // Stopping the old timers succeeds, so the problem can only come from systemd-run. The
          // runner refers to c, which is fine because ScheduleNow waits for the commands before
          // the loop moves on.
          return argv[0] == "systemd-run" ? c.result : ok;
        },
        true);
    const Answer a = ScheduleNow("c", Reminder(now.AddDays(1), std::chrono::hours(24)));
    EXPECT_EQ(a.status, NotificationScheduler::Status::Unknown);
    EXPECT_EQ(a.problem, c.problem);
  }
}

TEST_F(SchedulerTest, WithoutAUserSessionEveryCallAnswersAndNothingRuns) {
  Record(false);
  LogCapture log;
  NotificationScheduler::Initialize();
  NotificationScheduler::RegisterChannel({"c", "C", "", 3});
  const Answer a = ScheduleNow("c", Reminder(now.AddDays(1), std::chrono::hours(24)));
  // An id is handed out even though no timer was set, so the status has to be looked at to know
  // whether the reminder exists.
  EXPECT_GT(a.id, 0);
  EXPECT_EQ(a.status, NotificationScheduler::Status::Unavailable);
  EXPECT_EQ(StatusNow(a.id), NotificationScheduler::Status::Unavailable);
  EXPECT_TRUE(commands.empty());
  // A machine without a user session is a normal case, not worth a warning in the log.
  for (const auto& l : log.Lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
}

TEST_F(SchedulerTest, NoSessionIsSaidOnceInTheLog) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied because the pointer from getenv may not survive a change of the environment. Afterwards
  // saved only tells whether there was a value to put back.
  std::string keep = saved ? saved : "";
  ChangeEnvironment("XDG_RUNTIME_DIR", nullptr);
  // Comes after the variable is removed, so that the scheduler looks for a session again and finds
  // none.
  NotificationScheduler::Reset();
  LogCapture log;
  ScheduleNow("c", Reminder(now.AddDays(1), std::chrono::hours(24)));
  EXPECT_EQ(StatusNow(1), NotificationScheduler::Status::Unavailable);
  ScheduleNow("c", Reminder(now.AddDays(1), std::chrono::hours(24)));
  // Two schedulings and a status check were refused, yet the reason is logged once.
  EXPECT_EQ(log.Count("Reminders are unavailable: XDG_RUNTIME_DIR is not set"), 1);
  if (saved) ChangeEnvironment("XDG_RUNTIME_DIR", keep.c_str());
}

// Only where a desktop session with a systemd user instance exists; skipped in CI.
TEST_F(SchedulerTest, ARealUserTimerIsScheduledAndReplaced) {
  NotificationScheduler::Reset();
  // systemd goes by real time, so the frozen date from SetUp has to go.
  Clock::Set(nullptr);
  if (!NotificationScheduler::Available()) GTEST_SKIP() << "no user session here";
  // Tomorrow, in the hour after midnight: at 14:35 this gives 00:35. The time is always 1 to 24
  // hours away, so the timer does not fire while the test runs.
  const DateTime soon = DateTime::Now().AddDays(1).AddHours(-DateTime::Now().hour);
  const int first = ScheduleNow("c", Reminder(soon, std::chrono::hours(24))).id;
  EXPECT_EQ(StatusNow(first), NotificationScheduler::Status::Scheduled);
  const int second = ScheduleNow("c", Reminder(soon, std::chrono::hours(24))).id;
  EXPECT_EQ(StatusNow(second), NotificationScheduler::Status::Scheduled);
  EXPECT_EQ(StatusNow(first), NotificationScheduler::Status::Unknown);
  // Leaves no timer behind on the machine. The checks above are EXPECT and not ASSERT, so this
  // line is reached even when one of them fails.
  NotificationScheduler::CancelAll();
  EXPECT_EQ(StatusNow(second), NotificationScheduler::Status::Unknown);
}

}  // namespace
}  // namespace velmora::test
