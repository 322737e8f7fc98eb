/*
 * Shows one daily reward according to its state and pays it out when taken. SetState and Start
 * both lead to Show, which redraws everything from state_ and reward; TakeReward claims the day
 * from the parent DailyReward before it touches the profile, then closes that dialog.
 */
#include "game/profile/RewardItem.h"

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/play/Level.h"
#include "game/profile/DailyReward.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(RewardItem);

void RewardItem::SetState(State s) {
  state_ = s;
  // Before Start the state is only stored, and Start draws it.
  if (started_) Show();
}

void RewardItem::Start() {
  started_ = true;
  Show();
}

void RewardItem::Show() {
  if (typeIcon && reward) typeIcon->sprite = reward->type == Reward::Type::Diamond ? diamondSprite : coinsSprite;
  // All three controls are hidden first, so that exactly one can remain whatever was shown before.
  for (GameObject* g : {takeButton.Get(), passiveButton.Get(), checkMark.Get()})
    if (g) g->SetActive(false);
  GameObject* shown = state_ == State::Taken ? checkMark.Get() : state_ == State::Active ? takeButton.Get() : passiveButton.Get();
  if (shown) shown->SetActive(true);
  // The amount is captured by value, so the stored function does not depend on this item or its
  // reward asset later.
  if (amountText && reward) amountText->Localize([n = reward->amount] { return Language::Number(n); });
}

void RewardItem::TakeReward() {
  DailyReward* dialog = gameObject()->GetComponentInParent<DailyReward>();
  // A second press while the dialog zooms away would pay twice.
  if (dialog && !dialog->ClaimTake()) {
    Log::Info("Reward already taken today");
    return;
  }
  if (!reward) {
    Log::Warning("RewardItem: no reward asset");
    return;
  }
  Log::Info("Taking reward: " + reward->name);
  if (PlayerData* pd = PlayerData::Instance()) {
    if (reward->type == Reward::Type::Diamond)
      pd->SetDiamonds(pd->diamonds() + reward->amount);
    else
      pd->SetCoins(pd->coins() + reward->amount);
  } else {
    Log::Warning("RewardItem: no profile to pay the reward into");
  }
  if (dialog)
    dialog->Close();
}

}  // namespace velmora
