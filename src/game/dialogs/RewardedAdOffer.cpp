/*
 * Requests rewarded advertisements and times the automatic player's wait.
 */
#include "game/dialogs/RewardedAdOffer.h"

#include <string>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "game/dialogs/AutoAnswer.h"

namespace velmora {

bool RewardedAdOffer::Show(const char* dialogName) {
  if (AdManager* ads = AdManager::Instance()) {
    ads->ShowRewarded();
    return true;
  }
  Log::Info(std::string(dialogName) + ": no ad manager, no ad to show");
  return false;
}

bool RewardedAdOffer::AutoAnswerWaits(Button* control, const char* line) {
  if (!AutoAnswer::ads) return false;
  if (askedAt_ < 0 && control && control->IsInteractable()) {
    Log::Info(line);
    control->Press();
    askedAt_ = Time::unscaledTime;
    return true;
  }
  // askedAt_ stays at -1 until the press, so this is false before it; afterwards the wait is
  // counted from the press, which is not repeated.
  return askedAt_ >= 0 && Time::unscaledTime - askedAt_ < AutoAnswer::adPatience;
}

}  // namespace velmora
