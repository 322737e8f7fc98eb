/*
 * Two components hand a configured address and a failure text to ExternalLink, with their own
 * label for the message; both feedback links share Feedback::Address and kNoFeedbackForm, so they
 * lead to the same form and fail with the same words.
 */
#include "game/dialogs/RateFeedback.h"

#include "engine/BuildSettings.h"
#include "engine/Language.h"
#include "engine/ui/Text.h"
#include "game/dialogs/ExternalLink.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(RateFeedback);
VELMORA_REGISTER_COMPONENT(Feedback);

void RateFeedback::OnEnable() {
  // A failure from an earlier visit must not greet the player again.
  if (message) message->text = "";
}

std::string RateFeedback::StoreAddress() { return BuildSettings::Get("store_address"); }

void RateFeedback::OpenStore() {
  ExternalLink::Open(StoreAddress(), N_("Could not open the game's page: nothing on this computer opens it."), message);
}

// TRANSLATORS: shown when no browser or mail program takes the feedback form's address.
const char* const kNoFeedbackForm = N_("Could not open the feedback form: nothing on this computer opens it.");

void RateFeedback::OpenFeedback() { ExternalLink::Open(Feedback::Address(), kNoFeedbackForm, message); }

std::string Feedback::Address() { return BuildSettings::Get("feedback_address"); }

void Feedback::OnEnable() {
  if (message) message->text = "";
}

void Feedback::OpenFeedbackPage() { ExternalLink::Open(Address(), kNoFeedbackForm, message); }

}  // namespace velmora
