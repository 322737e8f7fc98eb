#pragma once
// Answers the level's dialogs for the automatic player: about a second after a dialog comes up
// it presses the dialog's default control (next page, close the stars, no advertisement, give
// up the continue), and again every second while the level waits on a dialog.
#include "engine/Component.h"

namespace velmora {

class DialogAutoAnswer : public Component {
 public:
  float delay = 1.0f;  // real seconds; dialogs stop game time

  void Update() override;

  // Presses the default control of whatever the controller waits on; false when it waits on
  // nothing.
  static bool AnswerNow();

 private:
  int lastState_ = -1;
  double since_ = 0;
};

}  // namespace velmora
