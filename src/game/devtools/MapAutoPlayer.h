#pragma once
// Drives the whole game unattended, from the first scene on: passes the intro and the title
// layer, presses the stone the map marks as next, answers the powerup dialog with play and
// lets the level's own automatic player play; back on the map it goes on, chapter after
// chapter. Every step is a real pointer press and release on a control or a stone. With no
// lives left it says so once and waits on the map. Each map visit logs what the player holds.
#include <string>

#include "engine/Component.h"

namespace velmora {

class LevelSet;
class LevelStone;

class MapAutoPlayer : public Component {
 public:
  // Real seconds between two steps, so that dialogs have zoomed in before they are answered.
  float stepDelay = 0.6f;
  // The level (global index) whose win ends the run on the map; -1 plays on.
  int quitOnceWon = -1;

  void Update() override;

  // A press and release at the centre of an on-screen control, or over a world object.
  static void ClickControl(GameObject* control);
  static void ClickWorld(GameObject* object);

 private:
  bool Act();
  bool OnMap(LevelSet* map);
  double lastStep_ = 0;
  bool waitingForLife_ = false;
  int triedAt_ = -1;  // the map visit (scene load count) that last tried the next chapter
  int reportedAt_ = -1;  // the map visit whose holdings were logged
};

}  // namespace velmora
