/*
 * Raises the event of the chosen answer first and hides the dialog after it, skipping an event
 * without subscribers.
 */
#include "game/dialogs/ConfirmDialog.h"

#include "engine/GameObject.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(ConfirmDialog);

void ConfirmDialog::ClickedYes() {
  if (!Yes.Empty()) Yes.Raise();
  gameObject()->SetActive(false);
}

void ConfirmDialog::ClickedNo() {
  if (!No.Empty()) No.Raise();
  gameObject()->SetActive(false);
}

}  // namespace velmora
