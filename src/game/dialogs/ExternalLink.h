#pragma once
// Opens an address for the player (browser, mail or store app) and, when the system cannot,
// puts a short message in the dialog's message label instead of leaving the press unanswered.
#include <string>

#include "engine/Ref.h"

namespace velmora {

class Text;

struct ExternalLink {
  // `cannotOpen` is the message, shown in the player's language ("Could not open the privacy
  // page: ...").
  static bool Open(const std::string& address, const char* cannotOpen, Ref<Text> message);
};

}  // namespace velmora
