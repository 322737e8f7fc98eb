#pragma once
// Backs up the dialogs' own automatic answers (AutoAnswer) for the automatic player: when the
// level has waited on a dialog state for `delay` real seconds, it presses that dialog's default
// control itself (next page, close the stars, no advertisement, give up the continue), or, when
// the scene has no such dialog, raises what the control would, so that a level never hangs.
#include "engine/Component.h"

namespace velmora {

class DialogAutoAnswer : public Component {
 public:
  float delay = 3.0f;  // real seconds; dialogs stop game time

  void Update() override;

  // Presses the default control of whatever the controller waits on; false when it waits on
  // nothing.
  static bool AnswerNow();

 private:
  int lastState_ = -1;
  double since_ = 0;
};

}  // namespace velmora
