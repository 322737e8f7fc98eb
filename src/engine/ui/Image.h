#pragma once
// An on-screen picture. Simple stretches the sprite over the rectangle; Sliced keeps its
// corners at their size (nine-slice, for panels and buttons); Filled shows fillAmount of it,
// left to right (or bottom to top). With no sprite the rectangle is filled with the colour.
#include "engine/Assets.h"
#include "engine/ui/Graphic.h"

namespace velmora {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical };
  const Sprite* sprite = nullptr;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;  // 0..1
  bool preserveAspect = false;
  // Nine-slice border in sprite pixels on each side (0: a quarter of the smaller side).
  float sliceBorder = 0;
  // Screen size of the border relative to its size in the sprite.
  float sliceScale = 0.5f;

  void Draw(RenderSystem& rs) override;
  // The part of the rectangle r (local units) inside a sliced picture's rim, where a label
  // belongs; the whole of r for the other types.
  Rect Face(const Rect& r) const;

 private:
  // The rim's width and height on a rectangle r of a sliced picture pw x ph pixels large.
  Vec2 Rim(int pw, int ph, const Rect& r) const;
};

}  // namespace velmora
