#pragma once
// Text in the world: a flat label under the object's placement, like a sprite.
// The rendered text is cached and made again only when the text or font size changes;
// colour changes are applied as a tint and never re-render.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/TextAnchor.h"
#include "engine/render/TextCache.h"

namespace velmora {

class TextLabel : public Renderer {
 public:
  std::string text;
  // Pixel size the glyphs are rendered at (sharpness, not world size).
  int fontSize = 64;
  // World height of one line of text, before the object's scale.
  float characterSize = 0.5f;
  // The point of the text box that sits on the object's position.
  TextAnchor anchor = TextAnchor::MiddleCenter;
  bool bold = true;
  // Dark outline behind the glyphs, for legibility over pictures.
  bool shadow = false;

 protected:
  void Draw(RenderSystem& rs, const Camera& cam) override;

 private:
  TextCache cache_;
  TextCache shadowCache_;
};

}  // namespace velmora
