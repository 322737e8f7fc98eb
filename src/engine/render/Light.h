#pragma once
// Lights are drawn as effects, not as shading:
//  - Spot: a soft cone from the object's position along its forward axis (+Z), with a glow
//    sprite at the lamp.
//  - Point: a glow sprite of `range` world units.
//  - Directional: a full-screen tint of `color` with strength `intensity` (a flash), drawn over
//    the world and under the on-screen overlay.
// A light shows while its component is enabled and its object is active.
#include "engine/Assets.h"
#include "engine/render/Renderer.h"

namespace velmora {

class Light : public Renderer {
 public:
  enum class Type { Spot, Directional, Point };
  Type type = Type::Spot;
  float intensity = 1;   // 0..1 is the useful range; scales the alpha
  float range = 4;       // cone length or glow size, world units
  float spotAngle = 30;  // full cone angle, degrees
  const Sprite* glow = nullptr;  // null: "light-glow"

  Light() { color = Color{1, 0.95f, 0.8f, 1}; }

 protected:
  float SortDepth(const Camera& cam) const override;
  void Draw(RenderSystem& rs, const Camera& cam) override;
};

}  // namespace velmora
