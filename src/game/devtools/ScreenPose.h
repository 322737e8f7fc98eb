#pragma once
// Sets a level up the way a screenshot of it wants (--pose): the start pages turned, the field
// left to come to rest, then a slide held over a run of stones of a kind ("selection"), the
// pause menu opened ("pause") or the level won through its last requirement ("won").
#include <string>

#include "engine/Component.h"

namespace velmora {

class ScreenPose : public Component {
 public:
  enum class Pose { None, Selection, Pause, Won };
  static inline Pose pose = Pose::None;
  // "selection", "pause" or "won"; false for anything else.
  static bool Parse(const std::string& name, Pose& out);

  float settleSeconds = 3;  // of play before the pose, for the field to fill and rest

  void Update() override;

 private:
  void HoldSelection();
  double playingSince_ = -1;
  bool done_ = false;
};

}  // namespace velmora
