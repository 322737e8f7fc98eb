/*
 * Registers two operations by name at Awake, so they can be called without a pointer to them; each
 * only writes a log line.
 */
#include "game/dialogs/DialogEvents.h"

#include "engine/Log.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(DialogEvents);

void DialogEvents::Awake() {
  RegisterOperation("DialogShown", [this] { DialogShown(); });
  RegisterOperation("DialogHidden", [this] { DialogHidden(); });
}

void DialogEvents::DialogShown() { Log::Info("Dialog show anim finished"); }
void DialogEvents::DialogHidden() { Log::Info("Dialog hide anim finished"); }

}  // namespace velmora
