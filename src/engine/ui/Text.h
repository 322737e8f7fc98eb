#pragma once
// On-screen text in its UIRect, wrapped to the rectangle's width. The rendered text is cached
// and made again only when the text, the size or the screen scale changes; colour, alpha and
// glow are applied at draw time.
#include <string>

#include "engine/Math.h"
#include "engine/render/TextAnchor.h"
#include "engine/render/TextCache.h"
#include "engine/ui/Graphic.h"

namespace velmora {

// A look shared by many labels: change glowPower once and every label using it glows.
struct FontMaterial {
  Color glowColor{1, 0.9f, 0.4f, 1};
  float glowPower = 0;  // 0..1
};

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 32;  // canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool bold = true;
  // Dark outline behind the glyphs, for legibility over pictures.
  bool shadow = true;
  FontMaterial* fontMaterial = nullptr;  // shared, not owned

  Text() { raycastTarget = false; }
  void Draw(RenderSystem& rs) override;

 private:
  TextCache cache_;
  TextCache glowCache_;
};

}  // namespace velmora
