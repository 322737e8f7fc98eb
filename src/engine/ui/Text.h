#pragma once
// On-screen text in its UIRect, wrapped to the rectangle's width. Text that would not fit its
// rectangle at fontSize, or whose widest word would not fit a line, is drawn smaller until it
// does (down to minPixelSize on screen); what still does not fit is reported by overflowing(). The rendered text is cached and made again
// only when the text, the size, the rectangle or the screen scale changes; colour, alpha and
// glow are applied at draw time.
#include <functional>
#include <string>

#include "engine/Language.h"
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
  bool shrinkToFit = true;
  int minPixelSize = 11;  // the smallest size shrinking goes to, in screen pixels

  Text() { raycastTarget = false; }
  void Draw(RenderSystem& rs) override;

  // Shows msgid in the player's language, and again after each change of language, until text
  // is set to something else.
  void Localize(const std::string& msgid);
  // The same for a text that code makes (numbers, plurals): make runs again on each change.
  void Localize(std::function<std::string()> make);

  // From the last drawing: whether the text still did not fit its rectangle, the pixel size
  // it was drawn at, and where its glyphs went (local units, like UIRect::rect(): the lines'
  // height, the columns their ink takes).
  bool overflowing() const { return overflowing_; }
  int drawnPixelSize() const { return fitPx_; }
  const Rect& glyphRect() const { return glyphs_; }

 private:
  // Brings cache_ to the largest size that fits; answers false when there is nothing to draw.
  bool Fit(RenderSystem& rs, int basePx, int wrapPx, int boxW, int boxH, int col);
  LocalText local_;
  TextCache cache_;
  TextCache glowCache_;
  struct FitKey {
    std::string text;
    int basePx = 0, wrapPx = 0, boxW = 0, boxH = 0, col = 0;
    bool bold = false, wrap = false, shrink = false;
    bool operator==(const FitKey&) const = default;
  };
  FitKey fitKey_;
  int fitPx_ = 0;
  bool overflowing_ = false;
  Rect glyphs_{};
};

}  // namespace velmora
