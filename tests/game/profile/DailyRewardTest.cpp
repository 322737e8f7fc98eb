/*
 * Tests the daily login reward from the opening of its dialog to the payout and the reminder for
 * the next day, and the diamond reward dialog at the end. A test stores the last login and the
 * streak in Prefs, fixes the clock and opens the dialog, which works out the item states from
 * these and writes the new login back. Prefs therefore have to be set before opening. Reminder
 * commands go to a recorder whose answers arrive over later frames, so they are waited for before
 * being checked.
 */
#include <optional>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/DateTime.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/os/Notifications.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/play/EventDispatcher.h"
#include "game/profile/DailyReward.h"
#include "game/profile/DiamondReward.h"
#include "game/profile/RewardItem.h"
#include "game/profile/ProfileFixture.h"
#include "support/Environment.h"

namespace velmora::test {
namespace {

using State = RewardItem::State;
using States = std::vector<State>;
// Short names let the seven states of a week be written as one row.
constexpr State T = State::Taken, A = State::Active, F = State::Future;

// The real daily reward dialog on an overlay, a profile, the clock at a New York time the test
// chooses and reminder commands recorded instead of run.
class DailyRewardTest : public ProfileTest {
 protected:
  void SetUp() override {
    // The zone is in place before anything in the test reads local time, and TearDown releases it
    // last.
    zone_.emplace();
    ProfileTest::SetUp();
    // The runner captures this fixture, so TearDown has to reset the scheduler before the fixture
    // goes away.
    NotificationScheduler::SetRunnerForTests(
        [this](const std::vector<std::string>& argv) {
          commands.push_back(argv);
          NotificationScheduler::CommandResult r;
          r.started = true;
          // Only systemd-run takes the exit status a test chooses; other commands succeed, so a
          // failure can be pinned on the scheduling itself.
          r.exitCode = argv[0] == "systemd-run" ? systemdRunExit : 0;
          r.output = "active\n";
          return r;
        },
        true);
    overlay = GameObject::Create("CanvasOverlay");
    overlay->AddComponent<Canvas>();
    profile = MakeProfile();
  }
  void TearDown() override {
    Clock::Set(nullptr);
    NotificationScheduler::Reset();
    ProfileTest::TearDown();
    zone_.reset();
  }
  // Freezes the clock: the lambda holds one fixed point in time, so stepping frames does not move
  // the date. The given time is read as New York local time.
  static void At(const DateTime& t) {
    const Clock::TimePoint at = t.ToTimePoint();
    Clock::Set([at] { return at; });
  }
  // The clock is set before the dialog is activated, because opening reads the date. The prefab
  // arrives inactive; activating it and stepping one frame settles the streak and the item states.
  DailyReward* Open(const DateTime& now) {
    At(now);
    GameObject* g = Assets::InstantiateUnder("Dialogs/DailyReward", overlay);
    EXPECT_FALSE(g->ActiveSelf());
    g->SetActive(true);
    Step();
    return g->GetComponent<DailyReward>();
  }
  static States StatesOf(DailyReward* d) {
    States out;
    for (RewardItem* i : d->gameObject()->GetComponentsInChildren<RewardItem>(true)) out.push_back(i->state());
    return out;
  }
  // Waits (generously) for the dialog to be gone.
  static bool ClosesBy(DailyReward* d, double seconds = 5) {
    // Measured in unscaled frame time, since the wall clock is frozen by At and would never reach
    // an end.
    const double end = Time::unscaledTime + seconds;
    while (d->gameObject()->ActiveSelf() && Time::unscaledTime < end) Step();
    return !d->gameObject()->ActiveSelf();
  }
  // The reminder's commands run elsewhere; their answers come in over the next frames.
  static void Answered() {
    // Each round waits for the running commands and steps a frame to deliver their answers.
    // Repeating it also covers commands that are started only once an earlier answer is in.
    for (int i = 0; i < 3; ++i) {
      NotificationScheduler::WaitForCommands();
      Step();
    }
  }
  GameObject* overlay = nullptr;
  PlayerData* profile = nullptr;
  std::vector<std::vector<std::string>> commands;
  int systemdRunExit = 0;
  std::optional<NewYorkTime> zone_;
};

TEST_F(DailyRewardTest, FirstOpeningEverMakesTheFirstItemActive) {
  LogCapture log;
  DailyReward* d = Open({2024, 3, 10, 14, 35, 20});
  EXPECT_EQ(StatesOf(d), (States{A, F, F, F, F, F, F}));
  EXPECT_EQ(Prefs::GetInt("loginstreak", -1), 0);
  EXPECT_EQ(Prefs::GetString("lastlogin"), "2024-03-10 14:35:20");
  // 19792 is the number of days from 1970-01-01 to 2024-03-10. With no login stored the last one
  // reads as day 0, yet the streak starts at 0 like that of any broken run.
  EXPECT_TRUE(log.Contains("DailyReward, lastlogin: 1970-01-01 00:00:00 loginStreak: 0 today: 19792 lastloginday: 0"));
  EXPECT_EQ(d->NextRewardTime(), (DateTime{2024, 3, 11, 0, 35, 20}));
  EXPECT_TRUE(log.Contains("Next reward: 2024-03-11 00:35:20"));
  EXPECT_TRUE(d->gameObject()->ActiveSelf());

  // The item shows its reward and only its take control.
  RewardItem* first = d->gameObject()->GetComponentsInChildren<RewardItem>(true)[0];
  EXPECT_EQ(first->amountText->text, "100");
  EXPECT_TRUE(first->takeButton->ActiveSelf());
  EXPECT_FALSE(first->passiveButton->ActiveSelf());
  EXPECT_FALSE(first->checkMark->ActiveSelf());
}

// The difference in calendar days decides, not the hours: 23:59:59 to 00:00:01 is two seconds but
// raises the streak from 0 to 1. A gap of two days restarts it at 0, and so does the day after
// index 6, the seventh item. A last login that lies in the future keeps the streak, here 2, and
// leaves that item to take.
TEST_F(DailyRewardTest, TheStreakFollowsTheCalendarDays) {
  struct Case {
    const char* what;
    const char* lastLogin;
    int streak;
    DateTime now;
    int expectedStreak;
    States states;
  } cases[] = {
      {"next day", "2024-03-09 23:59:59", 0, {2024, 3, 10, 0, 0, 1}, 1, {T, A, F, F, F, F, F}},
      {"two days later", "2024-03-08 10:00:00", 3, {2024, 3, 10, 9, 0, 0}, 0, {A, F, F, F, F, F, F}},
      {"after the last item", "2024-03-09 10:00:00", 6, {2024, 3, 10, 9, 0, 0}, 0, {A, F, F, F, F, F, F}},
      {"clock set back", "2024-03-12 10:00:00", 2, {2024, 3, 10, 9, 0, 0}, 2, {T, T, A, F, F, F, F}},
  };
  for (const Case& c : cases) {
    Prefs::SetString("lastlogin", c.lastLogin);
    Prefs::SetInt("loginstreak", c.streak);
    DailyReward* d = Open(c.now);
    EXPECT_EQ(d->loginStreak, c.expectedStreak) << c.what;
    EXPECT_EQ(Prefs::GetInt("loginstreak", -1), c.expectedStreak) << c.what;
    EXPECT_EQ(StatesOf(d), c.states) << c.what;
    EXPECT_TRUE(d->gameObject()->ActiveSelf()) << c.what;
    // The old dialog is removed so that the next case opens on an empty overlay.
    Destroy(d->gameObject());
    Step();
  }
}

// 21:00 in New York is already the next day in UTC: still the same day for the reward.
TEST_F(DailyRewardTest, ASecondOpeningTheSameDayClosesAtOnce) {
  DailyReward* first = Open({2024, 3, 10, 8, 0, 0});
  first->Close();
  ASSERT_TRUE(ClosesBy(first));
  Prefs::SetInt("loginstreak", 4);  // as if this was the fifth day
  DailyReward* again = Open({2024, 3, 10, 21, 0, 0});
  EXPECT_EQ(again->loginStreak, 4);
  // With a streak of 4 on a day already counted, items 0 to 4 are taken and none is active, so
  // there is nothing to pay.
  EXPECT_EQ(StatesOf(again), (States{T, T, T, T, T, F, F}));
  // The short limit tells closing by itself from the ordinary closing, which may take up to five
  // seconds.
  EXPECT_TRUE(ClosesBy(again, 0.5));
}

TEST_F(DailyRewardTest, NextRewardIsTheNextDayAtHourZeroWithTheMinutesKept) {
  DailyReward* d = Open({2024, 12, 31, 23, 59, 30});
  // This is not 24 hours later but just one: the date moves on, across the year here, and only the
  // hour is set to 0.
  EXPECT_EQ(d->NextRewardTime(), (DateTime{2025, 1, 1, 0, 59, 30}));
}

TEST_F(DailyRewardTest, TakingACoinItemPaysOnceAndCloses) {
  profile->SetCoins(1000);
  std::vector<int> announced;
  profile->CoinsChanged.Subscribe(this, [&](int c) { announced.push_back(c); });
  // A login yesterday with no stored streak gives 0 + 1 = 1, which makes the second item the
  // active one.
  Prefs::SetString("lastlogin", "2024-03-09 12:00:00");
  DailyReward* d = Open({2024, 3, 10, 12, 0, 0});
  RewardItem* second = d->gameObject()->GetComponentsInChildren<RewardItem>(true)[1];
  ASSERT_EQ(second->state(), A);
  ASSERT_TRUE(second->takeButton->GetComponent<Button>()->Press());
  // The item pays 200 once: 1000 becomes 1200 with a single announcement, however often it is
  // pressed.
  second->TakeReward();  // a second press while it zooms away
  EXPECT_EQ(profile->coins(), 1200);
  EXPECT_EQ(announced, (std::vector<int>{1200}));
  // Taking does not change the state; it is worked out when the dialog opens.
  EXPECT_EQ(second->state(), A);
  EXPECT_TRUE(ClosesBy(d));
}

// Only what is on disk survives a crash: the opening must be there before a take can pay.
TEST_F(DailyRewardTest, TheDaysLoginIsOnDiskBeforeATakeCanPay) {
  Prefs::SetString("lastlogin", "2024-03-09 12:00:00");
  Prefs::SetInt("loginstreak", 2);
  // Puts yesterday's login and a streak of 2 on disk, so that a login the opening failed to save
  // would show up as these old values.
  ASSERT_TRUE(Prefs::Save());
  DailyReward* d = Open({2024, 3, 10, 12, 0, 0});
  // Drops the values in memory, so the reads below come from the file, as they would after a
  // crash.
  Prefs::Unload();
  EXPECT_EQ(Prefs::GetString("lastlogin"), "2024-03-10 12:00:00");
  EXPECT_EQ(Prefs::GetInt("loginstreak", -1), 3);

  RewardItem* today = d->gameObject()->GetComponentsInChildren<RewardItem>(true)[3];
  ASSERT_EQ(today->state(), A);
  today->TakeReward();
  const int paid = profile->coins();
  EXPECT_GT(paid, 0);
  ASSERT_TRUE(ClosesBy(d));
  Destroy(d->gameObject());
  Step();

  // Killed after the take: the next start the same day has nothing more to give.
  Prefs::Unload();
  DailyReward* again = Open({2024, 3, 10, 12, 0, 5});
  // The streak of 3 read back from disk marks items 0 to 3 as taken, leaving none to pay a second
  // time.
  EXPECT_EQ(StatesOf(again), (States{T, T, T, T, F, F, F}));
  EXPECT_TRUE(ClosesBy(again, 0.5));
  EXPECT_EQ(profile->coins(), paid);
}

TEST_F(DailyRewardTest, EachOpeningReplacesTheReminderAndKeepsItsId) {
  LogCapture log;
  DailyReward* d = Open({2024, 3, 10, 14, 35, 20});
  // The recorder is filled and the id stored while commands run, so wait before looking at either.
  Answered();
  EXPECT_TRUE(log.Contains("Adding notification"));
  EXPECT_TRUE(log.Contains("Setting notification, next notify time: 2024-03-11 00:35:20"));
  const int id = Prefs::GetInt("Velmora_Notifications", 0);
  EXPECT_GT(id, 0);
  EXPECT_TRUE(log.Contains("Notification ID: " + std::to_string(id)));
  EXPECT_TRUE(log.Contains("NotificationStatus: Scheduled"));
  ASSERT_GE(commands.size(), 2u);
  // The old reminder is stopped before a new one is scheduled; otherwise two could fire.
  EXPECT_EQ(commands[0][2], "stop");
  EXPECT_EQ(commands[1][0], "systemd-run");
  // The wildcards for the date make systemd repeat the reminder daily, at the time of day of the
  // next reward.
  EXPECT_EQ(commands[1][7], "--on-calendar=*-*-* 00:35:20");
  Destroy(d->gameObject());
  Step();

  log.Clear();
  // Emptied so that index 0 is the first command of the second opening.
  commands.clear();
  Open({2024, 3, 11, 9, 10, 0});
  Answered();
  EXPECT_TRUE(log.Contains("Notification channel id is already created: Velmora_Notifications"));
  EXPECT_FALSE(log.Contains("Adding notification"));
  EXPECT_EQ(commands[0][2], "stop");
  // The channel is reused, but each scheduling stores a new id in place of the old one.
  EXPECT_NE(Prefs::GetInt("Velmora_Notifications", 0), id);
}

TEST_F(DailyRewardTest, AReminderThatCouldNotBeScheduledIsNotKept) {
  systemdRunExit = 1;
  LogCapture log;
  Open({2024, 3, 10, 14, 35, 20});
  Answered();
  const std::string why = "The daily reminder could not be scheduled: systemd-run exited with status 1";
  EXPECT_EQ(log.Count(why), 1);
  for (const auto& l : log.Lines()) EXPECT_TRUE(l.text != why || l.level == LogLevel::Warning);
  EXPECT_FALSE(log.ContainsPrefix("Notification ID:"));
  // The default of -1 tells a stored 0, meaning no reminder, from a key that was never written.
  EXPECT_EQ(Prefs::GetInt("Velmora_Notifications", -1), 0);
  EXPECT_TRUE(log.Contains("NotificationStatus: Unknown"));
}

TEST_F(DailyRewardTest, DiamondRewardPaysTheDiamondsAndLetsTheLevelGoOn) {
  int resumed = 0;
  EventDispatcher::GameResumed.Subscribe(this, [&] { ++resumed; });
  GameObject* g = Assets::InstantiateUnder("Dialogs/DiamondReward", overlay);
  DiamondReward* d = g->GetComponent<DiamondReward>();
  // Set before the first Step, because the text is filled in when the dialog starts.
  d->amount = 3;
  Step();
  EXPECT_EQ(d->amountText->text, "+3");
  d->TakeReward();
  // The second call must neither pay again nor resume the level twice.
  d->TakeReward();
  EXPECT_EQ(profile->diamonds(), 3);
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(g->ActiveSelf());
}

}  // namespace
}  // namespace velmora::test
