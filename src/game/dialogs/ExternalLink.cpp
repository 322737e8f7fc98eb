/*
 * Clears the label, then shows the message either when the system refuses the request at once or
 * when its callback reports that nothing opened.
 */
#include "game/dialogs/ExternalLink.h"

#include "engine/os/OS.h"
#include "engine/ui/Text.h"

namespace velmora {

bool ExternalLink::Open(const std::string& address, const char* cannotOpen, Ref<Text> message) {
  if (message) message->text = "";
  const std::string text = cannotOpen;
  const bool started = OS::OpenURL(address, [message, text](bool opened) {
    if (!opened && message) message->Localize(text);
  });
  if (!started && message) message->Localize(text);
  return started;
}

}  // namespace velmora
