#include "game/dialogs/RateFeedback.h"

#include "engine/BuildSettings.h"
#include "engine/ui/Text.h"
#include "game/dialogs/ExternalLink.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(RateFeedback);
VELMORA_REGISTER_COMPONENT(Feedback);

void RateFeedback::OnEnable() {
  if (message) message->text = "";
}

std::string RateFeedback::StoreAddress() { return BuildSettings::Get("store_address"); }

void RateFeedback::OpenStore() { ExternalLink::Open(StoreAddress(), "the store page", message); }

void RateFeedback::OpenFeedback() { ExternalLink::Open(Feedback::Address(), "the feedback form", message); }

std::string Feedback::Address() { return BuildSettings::Get("feedback_address"); }

void Feedback::OnEnable() {
  if (message) message->text = "";
}

void Feedback::OpenFeedbackPage() { ExternalLink::Open(Address(), "the feedback form", message); }

}  // namespace velmora
