#pragma once
// Play without a mouse: a frame over one tile, moved by the arrows (a gamepad's D-pad and stick
// arrive as arrows) to the nearest tile that way. Enter, Space or the gamepad's A held down is
// the pointer held down: pressing it presses the tile under the frame, moving while it is held
// slides onto the next tile, letting go releases there, so the level controller applies the
// same tile rules to both. The frame shows once the keys are used and hides when the pointer
// moves; the overlay keeps Tab to reach the on-screen controls.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;
class SpriteRenderer;

class TileCursor : public Component {
 public:
  Ref<SpriteRenderer> frame;  // drawn over the tile; its object follows the tile
  float frameDepth = -0.7f;   // in front of the tile, towards the camera

  enum class Direction { Left, Right, Up, Down };

  // The tile under the frame (null before the first move or when the field is empty).
  GameObject* tile() const { return tile_.Get(); }
  bool held() const { return held_; }
  bool shown() const { return shown_; }

  // The nearest tile from `from` that way, within a 45 degree cone, or null. Nearer along the
  // way wins over nearer across it, so a step goes to the next tile of the row or column.
  static GameObject* NextTile(const std::vector<GameObject*>& tiles, Vec3 from, Direction d, const GameObject* skip);

  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Move(Direction d);
  void Press();
  void Release();
  void Show(bool on);
  GameObject* NearestTo(Vec3 p);

  Ref<GameObject> tile_;
  Vec3 at_{0, 0, 0};  // where the frame stands: the tile's place, kept when the tile leaves
  bool placed_ = false;
  bool held_ = false;
  bool shown_ = false;
  bool navigating_ = false;
  Vec2 pointer_{-1, -1};
  std::vector<GameObject*> tiles_;
};

}  // namespace velmora
