/*
 * Keeps a text in step with the profile's diamond count: Start copies the current count and
 * subscribes Set, which then runs on DiamondsChanged until OnDestroy unsubscribes it.
 */
#include "game/profile/Diamonds.h"

#include <string>

#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Diamonds);

void Diamonds::Start() {
  profile_ = PlayerData::Instance();
  if (!profile_) return;
  Set(profile_->diamonds());
  profile_->DiamondsChanged.Subscribe(this, &Diamonds::Set);
}

void Diamonds::OnDestroy() {
  if (profile_) profile_->DiamondsChanged.Unsubscribe(this, &Diamonds::Set);
}

void Diamonds::Show() {
  if (text) text->Localize([n = amount] { return Language::Number(n); });
}

void Diamonds::Set(int newAmount) {
  Log::Info("Set diamonds: " + std::to_string(newAmount));
  amount = newAmount;
  Show();
}

// Changes this display only; the profile's count is not touched, and the next DiamondsChanged
// replaces the sum.
void Diamonds::Add(int count) {
  amount += count;
  Log::Info("Got diamonds: " + std::to_string(count) + " total: " + std::to_string(amount));
  Show();
}

}  // namespace velmora
