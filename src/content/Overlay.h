#pragma once
// The one scaling rule every overlay of the game follows: authored at 1280 x 720 units and
// scaled with the window's height, but never so large that 800 x 600 units would not fit, so
// portrait and small windows show every dialog whole; 16 units stay clear at the edges for
// panels that fit themselves into their parent (UIRect::fitInParent).
namespace velmora {

class Canvas;
class GameObject;

struct Overlay {
  static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
  static constexpr float kMinimumWidth = 800, kMinimumHeight = 600;
  static constexpr float kSafeMargin = 16;

  // Adds a canvas with the rule to obj.
  static Canvas* AddCanvas(GameObject* obj);
  static void ApplyRule(Canvas& canvas);
};

}  // namespace velmora
