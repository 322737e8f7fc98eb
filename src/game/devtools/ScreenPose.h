#pragma once
// Sets a level up the way a screenshot of it wants (--pose): the start pages turned, the field
// left to come to rest, then a slide held over a run of stones of a kind ("selection"), the
// pause menu opened ("pause") or the level won through its last requirement ("won"). On the
// map ("map") it does what a returning player has done by then: past the title layer, an age
// given, the advertising consent answered, today's reward dialog closed.
#include <string>

#include "engine/Component.h"

namespace velmora {

class ScreenPose : public Component {
 public:
  enum class Pose { None, Selection, Pause, Won, Map };
  static inline Pose pose = Pose::None;
  // "selection", "pause", "won" or "map"; false for anything else.
  static bool Parse(const std::string& name, Pose& out);

  float settleSeconds = 3;  // of play before the pose, for the field to fill and rest

  void Update() override;

 private:
  void HoldSelection();
  void PastTheMapsGreetings();
  bool ageGiven_ = false, rewardClosed_ = false, consentAnswered_ = false;
  double playingSince_ = -1;
  bool done_ = false;
};

}  // namespace velmora
