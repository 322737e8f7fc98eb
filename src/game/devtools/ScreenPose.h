#pragma once
// Sets a level up the way a screenshot of it wants (--pose): the start pages turned, the field
// left to come to rest, then a slide held over a run of stones of a kind ("selection"), the
// pause menu opened ("pause") or the level won through its last requirement ("won"). On the
// map ("map") it does what a returning player has done by then: past the title layer, an age
// given, the advertising consent answered, today's reward dialog closed; from there it opens
// the shop ("shop"), the settings with their privacy link followed on a computer that cannot
// open it ("settings"), or the dialog before the next level ("ready"). A first start's age question asked for its answer too soon ("age")
// shows what Confirm says then.
#include <string>

#include "engine/Component.h"

namespace velmora {

class ScreenPose : public Component {
 public:
  enum class Pose { None, Selection, Pause, Won, Lost, Map, Age, Shop, Settings, Ready };
  static inline Pose pose = Pose::None;
  // "selection", "pause", "won", "lost", "map", "age", "shop" or "settings"; false for anything else.
  static bool Parse(const std::string& name, Pose& out);
  // Whether the pose is set up on the map rather than in a level.
  static bool OnTheMap() {
    return pose == Pose::Map || pose == Pose::Age || pose == Pose::Shop || pose == Pose::Settings || pose == Pose::Ready;
  }

  float settleSeconds = 3;  // of play before the pose, for the field to fill and rest

  void Update() override;

 private:
  void HoldSelection();
  void PastTheMapsGreetings();
  void AgeAskedTooSoon();
  // The shop or the settings, once the greetings are past and the map is free.
  void OverTheMap();
  bool ageGiven_ = false, rewardClosed_ = false, consentAnswered_ = false;
  double greetedAt_ = 0;
  double playingSince_ = -1;
  bool done_ = false;
};

}  // namespace velmora
