#pragma once
// The daily reward dialog of the level map: one reward a calendar day from a row of items, one
// item per day of the login streak, and a reminder of the next reward outside the game. Its
// work runs each time it is enabled; on a second opening the same day it closes at once.
#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Routine.h"

namespace velmora {

class RewardItem;

class DailyReward : public Component {
 public:
  static constexpr const char* lastLoginKey = "lastlogin";
  static constexpr const char* loginStreakKey = "loginstreak";
  static constexpr const char* notificationChannelId = "Velmora_Notifications";

  DateTime nextRewardTime = DateTime::MinValue();
  int lastLoginDay = 0;
  int loginStreak = 0;

  const DateTime& NextRewardTime() const { return nextRewardTime; }

  // One reward per opening: answers false after the first take.
  bool ClaimTake();
  // Zooms the dialog away.
  void Close();

  void OnEnable() override;

 private:
  void ScheduleNotification(const DateTime& t, bool registerChannel);
  Routine CloseNextFrame();
  bool taken_ = false;
};

}  // namespace velmora
