/*
 * Checks each frame whether automatic answers are on and the local platform's card can be closed,
 * then presses the card's own close button; a rewarded card is left alone while AutoAnswer::ads is
 * set.
 */
#include "game/devtools/AdAutoClose.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ads/LocalAdPlatform.h"
#include "engine/ui/Button.h"
#include "game/dialogs/AutoAnswer.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(AdAutoClose);

void AdAutoClose::Update() {
  ads::LocalAdPlatform* p = ads::Local();
  if (!AutoAnswer::enabled || !p || !p->CardClosable()) return;
  if (p->CardRewarded() && AutoAnswer::ads) return;
  GameObject* close = p->CloseControl();
  Button* b = close ? close->GetComponent<Button>() : nullptr;
  if (b && b->Press()) Log::Info(std::string("Auto answer: close the ") + (p->CardRewarded() ? "rewarded" : "interstitial") + " card");
}

}  // namespace velmora
