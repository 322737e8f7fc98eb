/*
 * Shows a coin amount as localized text. Add also plays the coin sound and starts a bump, in which
 * the object jumps to a larger scale and shrinks back to the size Start stored, frame by frame.
 * Raising bumpGeneration_ ends the older bump, so only the newest goes on.
 */
#include "game/profile/Coins.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"

#include "game/audio/AudioManager.h"
#include "game/dialogs/Motion.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Coins);

void Coins::Start() { origScale = transform().LocalScale(); }

void Coins::Show() {
  if (text) text->Localize([n = coins] { return Language::Number(n); });
}

void Coins::Set(int amount) {
  Log::Info("Set coins: " + std::to_string(amount));
  coins = amount;
  Show();
}

void Coins::Add(int amount) {
  coins = AddSaturating(coins, amount);
  Log::Info(LogText() << "Got coins: " << amount << " total: " << coins);
  if (AudioManager* am = AudioManager::Instance()) am->CoinCollected();
  Show();
  // A newer bump takes over; the older one ends at its next step.
  ++bumpGeneration_;
  StartRoutine(Bump());
}

Routine Coins::Bump() {
  const int generation = bumpGeneration_;
  // With a share of 1 and the default sizes, scale starts at 2 and is back at 1 after half a
  // second; with a share of 0 there is no bump.
  scale = refScale + (zoomScale - refScale) * Motion::Share();
  if (!(refScale < scale)) co_return;
  transform().SetLocalScale(origScale * scale);
  co_await NextFrame();
  while (generation == bumpGeneration_) {
    scale = std::max(refScale, scale - descaleSpeed * Time::unscaledDeltaTime);
    transform().SetLocalScale(origScale * scale);
    if (!(refScale < scale)) co_return;
    co_await NextFrame();
  }
}

}  // namespace velmora
