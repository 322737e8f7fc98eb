#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Text);

void Text::Localize(const std::string& msgid) {
  local_.Set([msgid] { return _(msgid); }, text);
}

void Text::Localize(std::function<std::string()> make) { local_.Set(std::move(make), text); }

void Text::Draw(RenderSystem& rs) {
  local_.Refresh(text);
  UIRect* ui = rectTransform();
  if (!ui || text.empty()) return;
  Color c = DrawColor();
  if (c.a <= 0) return;
  Canvas* canvas = Canvas::Of(gameObject());
  // Rendered at the canvas scale only: zoom and spin animations scale the cached texture.
  float s = canvas ? canvas->scaleFactor() : 1.0f;
  Rect r = ui->lastRect();
  int px = std::clamp(static_cast<int>(std::lround(static_cast<float>(fontSize) * s)), 4, 400);
  int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  int wrapPx = wrap ? std::max(1, static_cast<int>(r.width * s)) : 0;
  if (!Fit(rs, px, wrapPx, static_cast<int>(std::floor(r.width * s + 0.5f)), static_cast<int>(std::floor(r.height * s + 0.5f)),
           col))
    return;
  px = fitPx_;
  float tw = static_cast<float>(cache_.width()) / s, th = static_cast<float>(cache_.height()) / s;
  float x0 = col == 0 ? r.x : col == 1 ? r.x + (r.width - tw) * 0.5f : r.x + r.width - tw;
  float y0 = row == 0 ? r.y + r.height - th : row == 1 ? r.y + (r.height - th) * 0.5f : r.y;
  glyphs_ = {x0 + static_cast<float>(cache_.inkLeft()) / s, y0, static_cast<float>(cache_.inkWidth()) / s, th};
  // Whole screen pixels keep glyphs crisp when the element is not turned or zoomed.
  const Transform& t = transform();
  auto quad = [&](TextCache& cache, float ox, float oy, Color color) {
    float w = static_cast<float>(cache.width()) / s, h = static_cast<float>(cache.height()) / s;
    Vec3 a = t.TransformPoint({x0 + ox, y0 + oy, 0}), b = t.TransformPoint({x0 + ox, y0 + oy + h, 0}),
         d = t.TransformPoint({x0 + ox + w, y0 + oy + h, 0}), e = t.TransformPoint({x0 + ox + w, y0 + oy, 0});
    Vec2 pts[4] = {{a.x, a.y}, {b.x, b.y}, {d.x, d.y}, {e.x, e.y}};
    static const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    rs.DrawQuad(static_cast<SDL_Texture*>(cache.texture()), pts, uv, color);
  };
  bool glow = fontMaterial && fontMaterial->glowPower > 0;
  if (shadow || glow) {
    int outline = std::max(1, px / (glow ? 10 : 18));
    // The outline widens every glyph; wrap it wider by the same amount or it breaks lines
    // where the text itself does not.
    int outlineWrap = wrapPx > 0 ? wrapPx + 2 * outline : 0;
    if (glowCache_.Update(rs, text, px, bold, outlineWrap, col, outline)) {
      float o = static_cast<float>(outline) / s;
      if (shadow) quad(glowCache_, -o + 1.5f / s, -o - 1.5f / s, Color{0, 0, 0, 0.55f * c.a});
      if (glow) {
        Color g = fontMaterial->glowColor;
        g.a *= Mathf::Clamp01(fontMaterial->glowPower) * c.a;
        quad(glowCache_, -o, -o, g);
      }
    }
  }
  quad(cache_, 0, 0, c);
}

bool Text::Fit(RenderSystem& rs, int basePx, int wrapPx, int boxW, int boxH, int col) {
  FitKey key{text, basePx, wrapPx, boxW, boxH, col, bold, wrap, shrinkToFit};
  if (key == fitKey_ && fitPx_ > 0) return cache_.Update(rs, text, fitPx_, bold, wrapPx, col);
  // A pixel of slack: sizes are rounded to whole pixels on the way. Wrapped text also needs its
  // widest word within the line, or the word would be broken (long German compounds).
  int widestWord = 0;
  auto fits = [&] {
    return cache_.width() <= boxW + 1 && cache_.height() <= boxH + 1 && (wrapPx <= 0 || widestWord <= wrapPx);
  };
  const int minPx = std::min(basePx, std::max(4, minPixelSize));
  int px = basePx;
  bool drawn = false;
  for (int attempt = 0; attempt < 12; ++attempt) {
    drawn = cache_.Update(rs, text, px, bold, wrapPx, col);
    if (wrapPx > 0) widestWord = rs.WidestWord(text, px, bold);
    if (!drawn || fits() || !shrinkToFit || px <= minPx) break;
    float ratio = std::min(static_cast<float>(boxW) / static_cast<float>(std::max(1, cache_.width())),
                           static_cast<float>(boxH) / static_cast<float>(std::max(1, cache_.height())));
    // Wrapped text takes area: halving the size roughly quarters it.
    if (wrapPx > 0 && cache_.height() > cache_.lineHeight() + 1) ratio = std::sqrt(ratio);
    if (wrapPx > 0 && widestWord > wrapPx)
      ratio = std::min(ratio, static_cast<float>(wrapPx) / static_cast<float>(widestWord));
    int next = std::min(px - 1, static_cast<int>(std::floor(static_cast<float>(px) * ratio)));
    px = std::max(minPx, next);
  }
  fitKey_ = std::move(key);
  fitPx_ = px;
  overflowing_ = drawn && !fits();
  return drawn;
}

}  // namespace velmora
