/*
 * Shows the profile's coin total by binding the inherited Set to CoinsChanged; the base Start runs
 * first, and without a profile nothing is subscribed.
 */
#include "game/profile/PlayerCoins.h"

#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(PlayerCoins);

void PlayerCoins::Start() {
  Coins::Start();
  profile_ = PlayerData::Instance();
  if (!profile_) return;
  Set(profile_->coins());
  profile_->CoinsChanged.Subscribe(static_cast<Coins*>(this), &Coins::Set);
}

void PlayerCoins::OnDestroy() {
  if (profile_) profile_->CoinsChanged.Unsubscribe(static_cast<Coins*>(this), &Coins::Set);
}

}  // namespace velmora
