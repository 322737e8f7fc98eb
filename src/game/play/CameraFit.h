#pragma once
// Where the level camera stands so that the field and its requirement counters fill the part
// of the window the overlay leaves free, with a margin all round. The free part is either
// below the overlay's top corners or between them, whichever shows the field larger (a tall
// window puts the field under the corners, a wide one between them), and always above what
// stands at the bottom. Any window shape works; the camera looks along +z without a turn.
#include <vector>

#include "engine/Math.h"

namespace velmora {

class Camera;
class GameObject;

class CameraFit {
 public:
  // Margin kept to the window's edges and the overlay's elements, a share of the smaller side.
  static constexpr float marginShare = 0.03f;

  // The overlay's own elements over the level (the coins, the clock, the pause control), in
  // screen pixels, each with what hangs off it. Elements as large as a quarter of the window
  // (dialogs, backdrops) do not count.
  static std::vector<Rect> OverlayElements(GameObject* overlay);
  // Screen rectangles (pixels) the field may use, from the overlay's own elements: below the
  // top corners, and between them.
  static std::vector<Rect> FreeRegions(GameObject* overlay);
  // The world corners of every enabled sprite of root and its children.
  static void AddSpriteCorners(GameObject* root, std::vector<Vec3>& out);
  // The position of a perspective camera that shows every point inside the region as large as
  // possible, or false when none does (a region of no size, an orthographic camera).
  static bool Solve(const Camera& cam, const std::vector<Vec3>& points, const Rect& region, Vec3& position);
  // The best of the regions: the position seen closest (largest) wins.
  static bool Fit(const Camera& cam, const std::vector<Vec3>& points, GameObject* overlay, Vec3& position);
};

}  // namespace velmora
