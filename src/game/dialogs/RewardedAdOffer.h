#pragma once
// A dialog's offer of a rewarded advertisement: its hold on the ad manager's reward events while
// it is open, the request, and the automatic player's wait for the reward before the dialog
// gives its default answer.
#include "game/ads/AdManager.h"

namespace velmora {

class Button;

class RewardedAdOffer {
 public:
  // Puts the dialog's Reward and RewardFailed on the ad manager's events, or takes them off.
  template <class Dialog>
  void Subscribe(Dialog* dialog, bool on) {
    AdManager* ads = AdManager::Instance();
    if (!ads || on == subscribed_) return;
    if (on) {
      ads->RewardSuccess.Subscribe(dialog, &Dialog::Reward);
      ads->RewardFailed.Subscribe(dialog, &Dialog::RewardFailed);
    } else {
      ads->RewardSuccess.Unsubscribe(dialog, &Dialog::Reward);
      ads->RewardFailed.Unsubscribe(dialog, &Dialog::RewardFailed);
    }
    subscribed_ = on;
  }

  // Asks the ad manager for the advertisement; false (logged under the dialog's name) without one.
  static bool Show(const char* dialogName);

  // The automatic player with advertisements on: presses the control once (null or not
  // interactable: not yet), logging the line, then waits AutoAnswer::adPatience seconds for the
  // reward. True while the dialog should wait; false when it should give its default answer.
  bool AutoAnswerWaits(Button* control, const char* line);

 private:
  bool subscribed_ = false;
  double askedAt_ = -1;
};

}  // namespace velmora
