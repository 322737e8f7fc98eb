#pragma once
// Text in the world: a flat label under the object's placement, like a sprite.
// The rendered text is cached and made again only when the text or font size changes;
// colour changes are applied as a tint and never re-render.
#include <functional>
#include <string>

#include "engine/Assets.h"
#include "engine/Language.h"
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
  // Dark outline behind the glyphs, for legibility over pictures, this wide (of the font size).
  bool shadow = false;
  float outlineWidth = 1.0f / 18;
  // A wider text is drawn smaller until it fits this many world units (0: no limit).
  float maxWidth = 0;
  // A plate behind the line, for small text over busy pictures: the sprite's ends (half its
  // height wide each) drawn at the line's ends plateEnds line heights wide, its middle
  // stretched between them.
  const Sprite* plate = nullptr;
  Color plateColor{0.08f, 0.07f, 0.16f, 0.62f};
  float plateEnds = 0.3f;

  // Shows msgid in the player's language, and again after each change of language, until text
  // is set to something else.
  void Localize(const std::string& msgid);
  // The same for a text that code makes: make runs again on each change.
  void Localize(std::function<std::string()> make);

  // From the last drawing: the pixel size the glyphs stood on screen (as an on-screen Text's
  // drawnPixelSize), where they went in screen pixels, and the frame it was (Time::frameCount);
  // -1 before the first drawing.
  float drawnPixelSize() const { return drawnPx_; }
  const Rect& drawnRect() const { return drawnRect_; }
  long drawnFrame() const { return drawnFrame_; }
  // The camera's clip it was drawn inside (no width: none).
  const Rect& drawnClip() const { return drawnClip_; }

 protected:
  void Draw(RenderSystem& rs, const Camera& cam) override;
  void DrawPlate(RenderSystem& rs, const Camera& cam, float x0, float y1, float w, float h, float alpha);

 private:
  LocalText local_;
  TextCache cache_;
  TextCache shadowCache_;
  float drawnPx_ = 0;
  Rect drawnRect_{};
  Rect drawnClip_{};
  long drawnFrame_ = -1;
};

}  // namespace velmora
