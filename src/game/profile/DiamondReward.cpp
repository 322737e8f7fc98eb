#include "game/profile/DiamondReward.h"

#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "game/dialogs/AutoAnswer.h"
#include "game/play/EventDispatcher.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(DiamondReward);

void DiamondReward::Start() {
  openedAt_ = Time::unscaledTime;
  if (amountText) amountText->Localize([n = amount] { return "+" + Language::Number(n); });
}

void DiamondReward::TakeReward() {
  // The level controller goes on at the first resume; a second would skip a finish step.
  if (taken_) return;
  taken_ = true;
  Log::Info("Diamond reward taken: " + std::to_string(amount));
  EventDispatcher::EmitReceivedDiamonds(amount);
  gameObject()->SetActive(false);
  EventDispatcher::EmitGameResumed();
}

void DiamondReward::Update() {
  if (AutoAnswer::enabled && !taken_ && Time::unscaledTime - openedAt_ >= AutoAnswer::delay) TakeReward();
}

}  // namespace velmora
