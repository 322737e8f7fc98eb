#pragma once
// The map without a mouse: a frame over one level stone, moved by the arrows (a gamepad's
// D-pad and stick arrive as arrows) to the nearest stone that way; Enter, Space or the
// gamepad's A choose the stone as a click would. The first key shows the frame on the marked
// stone; the pointer moving hides it. A map that scrolls keeps the framed stone in view. While
// a dialog or the title layer covers the map, the keys are the overlay's; Tab reaches the
// map's own controls and, past the last of them, gives the keys back to the stones.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;
class LevelSet;
class LevelStone;
class SpriteRenderer;

class StoneCursor : public Component {
 public:
  Ref<LevelSet> map;
  Ref<SpriteRenderer> frame;  // its object follows the stone, centred on the map's stoneBox
  float frameDepth = -0.6f;   // in front of the stone, towards the camera

  LevelStone* stone() const { return stone_.Get(); }
  bool shown() const { return shown_; }

  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  bool Active() const;
  void Place();
  void Show(bool on);
  Ref<LevelStone> stone_;
  bool shown_ = false;
  bool navigating_ = false;
  Vec2 pointer_{-1, -1};
  std::vector<GameObject*> stones_;
};

}  // namespace velmora
