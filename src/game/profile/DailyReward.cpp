#include "game/profile/DailyReward.h"

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/os/Notifications.h"
#include "game/dialogs/DialogZoom.h"
#include "game/profile/PlayerData.h"
#include "game/profile/RewardItem.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(DailyReward);

namespace {
const DateTime kEpoch{1970, 1, 1, 0, 0, 0};
}

void DailyReward::OnEnable() {
  taken_ = false;
  const DateTime now = DateTime::Now();
  const std::string stored = Prefs::GetString(lastLoginKey, kEpoch.ToString());
  DateTime lastLogin = kEpoch;
  if (auto parsed = DateTime::Parse(stored)) {
    lastLogin = *parsed;
  } else {
    // Only a damaged store holds another form; treat it as a first opening.
    Log::Warning("DailyReward: cannot read \"" + stored + "\" as a date; starting the streak over");
  }
  loginStreak = Prefs::GetInt(loginStreakKey, 0);

  const int today = static_cast<int>(now.DayNumber());
  lastLoginDay = static_cast<int>(lastLogin.DayNumber());
  std::vector<RewardItem*> items = gameObject()->GetComponentsInChildren<RewardItem>(true);
  const int n = static_cast<int>(items.size());

  if (today - lastLoginDay == 1)
    ++loginStreak;
  else if (today - lastLoginDay >= 2)
    loginStreak = 0;
  if (loginStreak >= n || loginStreak < 0) loginStreak = 0;

  {
    // The opening is the day's login: on disk before a take can pay, or a crash after the take
    // offers the same day again (and a lost day-two opening breaks the streak on day three).
    PlayerData::DurableStep step(PlayerData::Instance());
    Prefs::SetInt(loginStreakKey, loginStreak);
    Prefs::SetString(lastLoginKey, now.ToString());
  }
  Log::Info("DailyReward, lastlogin: " + lastLogin.ToString() + " loginStreak: " + std::to_string(loginStreak) +
            " today: " + std::to_string(today) + " lastloginday: " + std::to_string(lastLoginDay));

  nextRewardTime = now.AddDays(1).AddHours(-now.hour);
  Log::Info("Next reward: " + nextRewardTime.ToString());

  for (int i = 0; i < n; ++i) {
    RewardItem::State s = i > loginStreak ? RewardItem::State::Future : RewardItem::State::Taken;
    if (i == loginStreak && today != lastLoginDay) s = RewardItem::State::Active;
    items[static_cast<size_t>(i)]->SetState(s);
  }

  NotificationScheduler::Initialize();
  const bool hasChannel = Prefs::HasKey(notificationChannelId);
  if (!hasChannel)
    Log::Info("Adding notification");
  else
    Log::Info(std::string("Notification channel id is already created: ") + notificationChannelId);
  ScheduleNotification(nextRewardTime, !hasChannel);

  if (today == lastLoginDay) StartRoutine(CloseNextFrame());
}

void DailyReward::ScheduleNotification(const DateTime& t, bool registerChannel) {
  Log::Info("Setting notification, next notify time: " + t.ToString());
  if (registerChannel)
    NotificationScheduler::RegisterChannel({notificationChannelId, "Velmora Notifications", "Notifications from Velmora", 3});
  Notification n;
  // In the language of the day it is scheduled: the desktop shows it as it is handed over.
  n.title = _("Daily reward");
  n.text = _("Free gift for today");
  n.smallIcon = "small_icon";
  n.largeIcon = "large_icon";
  n.fireTime = t.ToTimePoint();
  n.repeatInterval = std::chrono::hours(24);
  // The answers come a few frames later, after the dialog may have gone: they touch only the
  // store and the log.
  NotificationScheduler::Schedule(notificationChannelId, n, [](const NotificationScheduler::Answer& a) {
    if (a.status == NotificationScheduler::Status::Unknown) {
      // The reminder stored before was stopped to make way for this one: none is kept now.
      Log::Warning("The daily reminder could not be scheduled: " + a.problem);
      Prefs::SetInt(notificationChannelId, 0);
    } else {
      Log::Info("Notification ID: " + std::to_string(a.id));
      Prefs::SetInt(notificationChannelId, a.id);
    }
    NotificationScheduler::CheckStatus(Prefs::GetInt(notificationChannelId, 0), [](const NotificationScheduler::Answer& s) {
      Log::Info(std::string("NotificationStatus: ") + NotificationScheduler::StatusName(s.status));
    });
  });
}

// Not from inside OnEnable: the dialog is still being activated there.
Routine DailyReward::CloseNextFrame() {
  co_await NextFrame();
  if (DialogZoom* zoom = gameObject()->GetComponentInChildren<DialogZoom>()) zoom->Close();
  // Deactivates the object in the same step, with or without a zoom, whereas Close leaves that to
  // the zoom when there is one.
  gameObject()->SetActive(false);
}

bool DailyReward::ClaimTake() {
  if (taken_) return false;
  taken_ = true;
  return true;
}

void DailyReward::Close() {
  DialogZoom* zoom = gameObject()->GetComponentInChildren<DialogZoom>();
  if (zoom)
    zoom->Close();
  else
    gameObject()->SetActive(false);
}

}  // namespace velmora
