#pragma once
// The camera: perspective or orthographic projection of the world onto the screen.
//
// Screen points are in pixels of the drawable area (Screen::width x Screen::height), origin at
// the bottom-left corner, y up. Their z is the depth: the distance in front of the camera along
// its forward axis (+Z of its transform). Window (mouse) coordinates, y down and in window
// points, become screen points through Window::ToScreenPoint.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace velmora {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60;        // vertical, degrees (perspective)
  float orthographicSize = 5;    // half the visible height in world units (orthographic)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.10f, 0.12f, 0.20f, 1};
  // Lower depth draws first when several cameras are enabled.
  float depth = 0;
  // The part of the screen (pixels, y up) the world is drawn into and can be pointed at, for a
  // view between bars; renderers marked unclipped (a backdrop) still cover the whole screen.
  // No width or height: the whole screen.
  Rect clipRect{};
  bool Clips() const { return clipRect.width > 0 && clipRect.height > 0; }

  Camera();
  ~Camera() override;

  // The enabled camera on an active object tagged "MainCamera"; else the first enabled
  // camera; null when there is none.
  static Camera* Main();
  static const std::vector<Camera*>& All();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // Viewport: 0..1 across the screen, same z as screen points.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  // From the near plane through the screen point.
  Ray ScreenPointToRay(Vec2 screen) const;
};

}  // namespace velmora
