/*
 * Decides at Start whether the chapter is open, then answers clicks: an open one raises Selected,
 * a locked one fills and opens the unlock dialog. A start-up unlock and a matching Rewarded event
 * both go through Unlock, which stores the state so that later starts find it open.
 */
#include "game/navigation/Chapter.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "game/navigation/UnlockChapter.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Chapter);

void Chapter::Start() {
  PlayerData* pd = PlayerData::Instance();
  // A missing entry counts as 1, so a chapter is locked until Unlock has written 0.
  bool stillLocked = Prefs::GetInt(LockedKey(), 1) >= 1;
  if (stillLocked && pd && pd->TotalStars() >= starsRequired) stillLocked = false;
  if (stillLocked) {
    // Asked only when neither the stored unlock nor the stars suffice; one coin or more on the
    // chapter's first level opens it.
    const PlayerData::LevelData* first = pd ? pd->LevelDataFor(StartIndex) : nullptr;
    const int best = first ? first->bestCoins : 0;
    locked = best <= 0;
    if (best >= 1) Unlock();
  } else {
    locked = false;
    Unlock();
  }
  PlayerData::Rewarded.Subscribe(this, &Chapter::CheckReward);
  subscribed_ = true;
}

void Chapter::OnDestroy() {
  if (subscribed_) PlayerData::Rewarded.Unsubscribe(this, &Chapter::CheckReward);
}

void Chapter::Show(bool active) {
  if (levelList) levelList->SetActive(active);
}

void Chapter::Click() {
  Log::Info("Chapter pointerclick " + PrefsKey());
  if (locked) {
    if (!unlockDialog) {
      Log::Warning("Chapter " + PrefsKey() + " has no unlock dialog");
      return;
    }
    // Set before the dialog opens, so its shop row draws the new price when it is enabled.
    if (UnlockChapter* u = unlockDialog->GetComponent<UnlockChapter>()) {
      u->SetStarsNeeded(starsRequired);
      u->SetDiamondCost(unlockCost);
      u->SetBuyPrefsKey(BuyKey());
    }
    unlockDialog->SetActive(true);
    return;
  }
  Selected.Raise(this);
}

void Chapter::Unlock() {
  locked = false;
  Prefs::SetInt(LockedKey(), 0);
  if (Transform* lock = transform().Find("Lock")) lock->gameObject()->SetActive(false);
}

void Chapter::CheckReward(const std::string& reward) {
  Log::Info("Checking reward " + reward + " agains " + BuyKey());
  // Each subscribed chapter hears the reward, so the key picks out the right one: a StartIndex of
  // 10 answers only to "Chapter10-buy".
  if (reward == BuyKey()) {
    Log::Info("Successfully unlocked " + BuyKey());
    Unlock();
  }
}

}  // namespace velmora
