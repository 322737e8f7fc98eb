/*
 * Passes an address to the OS layer and fills the label on failure.
 */
#include "game/dialogs/ExternalLink.h"

#include "engine/os/OS.h"
#include "engine/ui/Text.h"

namespace velmora {

std::string ExternalLink::CannotOpen(const std::string& what) {
  return "Could not open " + what + ": nothing on this computer opens it.";
}

bool ExternalLink::Open(const std::string& address, const std::string& what, Ref<Text> message) {
  if (message) message->text = "";
  const std::string text = CannotOpen(what);
  // The lambda holds its own copies of label and text, so it does not depend on Open's locals
  // still existing.
  const bool started = OS::OpenURL(address, [message, text](bool opened) {
    if (!opened && message) message->text = text;
  });
  if (!started && message) message->text = text;
  return started;
}

}  // namespace velmora
