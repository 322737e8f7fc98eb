#pragma once
// Opens an address for the player (browser, mail or store app) and, when the system cannot,
// puts a short message in the dialog's message label instead of leaving the press unanswered.
#include <string>

#include "engine/Ref.h"

namespace velmora {

class Text;

struct ExternalLink {
  // `what` names the page in the message ("the privacy page").
  static bool Open(const std::string& address, const std::string& what, Ref<Text> message);
  static std::string CannotOpen(const std::string& what);
};

}  // namespace velmora
