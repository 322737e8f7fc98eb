/*
 * Draws a text label as up to three layers in the label's own plane: an optional plate, an
 * optional dark outline, then the glyphs over both. Each drawing first refreshes the localised
 * string, then brings the text's texture up to date, and takes the label's proportions from that
 * texture. At the end it records where the glyphs landed on screen; a drawing that stops early
 * leaves the earlier record standing.
 */
#include "engine/render/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(TextLabel);

namespace {
// 0, 1, 2 across and down for an anchor.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }
// Both helpers need the anchors numbered row by row from the top left: value 5 gives column 2, row
// 1.
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }
}  // namespace

void TextLabel::Localize(const std::string& msgid) {
  local_.Set([msgid] { return _(msgid); }, text);
}

void TextLabel::Localize(std::function<std::string()> make) { local_.Set(std::move(make), text); }

void TextLabel::DrawPlate(RenderSystem& rs, const Camera& cam, float x0, float y1, float w, float h, float alpha) {
  SDL_Texture* tex = rs.Texture(plate);
  int pw = 0, ph = 0;
  if (!tex || !rs.TextureSize(plate, pw, ph) || pw <= 0 || ph <= 0) return;
  // Each end shows a piece of the picture half its height wide: a 64 by 32 plate gives u = 0.25,
  // so the middle stretches from 0.25 to 0.75.
  const float cap = h * plateEnds, u = static_cast<float>(ph) * 0.5f / static_cast<float>(pw);
  const float xs[4] = {x0 - cap, x0, x0 + w, x0 + w + cap}, us[4] = {0, u, 1 - u, 1};
  Color c = plateColor;
  c.a *= alpha;
  const Transform& t = transform();
  for (int i = 0; i < 3; ++i) {
    const Vec3 q[4] = {t.TransformPoint({xs[i], y1 - h, 0}), t.TransformPoint({xs[i], y1, 0}), t.TransformPoint({xs[i + 1], y1, 0}),
                       t.TransformPoint({xs[i + 1], y1 - h, 0})};
    const Vec2 uv[4] = {{us[i], 1}, {us[i], 0}, {us[i + 1], 0}, {us[i + 1], 1}};
    rs.DrawWorldQuad(cam, tex, q, uv, c);
  }
}

void TextLabel::Draw(RenderSystem& rs, const Camera& cam) {
  local_.Refresh(text);
  if (!cache_.Update(rs, text, fontSize, bold, 0, Column(anchor))) return;
  if (cache_.lineHeight() <= 0 || cache_.height() <= 0) return;
  // With line height 80 and a 400 by 160 texture, characterSize 0.5 gives h = 1 and w = 2.5;
  // maxWidth 2 then makes them 0.8 and 2.
  float h = characterSize * static_cast<float>(cache_.height()) / static_cast<float>(cache_.lineHeight());
  float w = h * static_cast<float>(cache_.width()) / static_cast<float>(cache_.height());
  if (maxWidth > 0 && w > maxWidth) {
    h *= maxWidth / w;
    w = maxWidth;
  }
  float x0 = Column(anchor) == 0 ? 0 : Column(anchor) == 1 ? -w * 0.5f : -w;
  float y1 = Row(anchor) == 0 ? 0 : Row(anchor) == 1 ? h * 0.5f : h;  // top edge
  const Transform& t = transform();
  static const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  const Color color = EffectiveColor();
  if (plate) DrawPlate(rs, cam, x0, y1, w, h, color.a);
  if (shadow) {
    // At least 1, because an outline of 0 would render the filled glyphs. Size 64 at 1/18 gives 4
    // pixels.
    const int outline = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * outlineWidth)));
    if (shadowCache_.Update(rs, text, fontSize, bold, 0, Column(anchor), outline) && shadowCache_.width() > 0) {
      // World units per texture pixel; the outline widens the text by its width on each side.
      const float unit = h / static_cast<float>(cache_.height());
      const float o = static_cast<float>(outline) * unit, drop = 0.03f * characterSize;
      const float sw = static_cast<float>(shadowCache_.width()) * unit, sh = static_cast<float>(shadowCache_.height()) * unit;
      // Moving out by o lines the larger outline texture up with the glyphs; drop then shifts it
      // right and down.
      const float sx = x0 - o + drop, sy = y1 + o - drop;
      Vec3 q[4] = {t.TransformPoint({sx, sy - sh, 0}), t.TransformPoint({sx, sy, 0}), t.TransformPoint({sx + sw, sy, 0}),
                   t.TransformPoint({sx + sw, sy - sh, 0})};
      rs.DrawWorldQuad(cam, static_cast<SDL_Texture*>(shadowCache_.texture()), q, uv, Color{0, 0, 0, 0.6f * color.a});
    }
  }
  Vec3 c[4] = {t.TransformPoint({x0, y1 - h, 0}), t.TransformPoint({x0, y1, 0}), t.TransformPoint({x0 + w, y1, 0}),
               t.TransformPoint({x0 + w, y1 - h, 0})};
  rs.DrawWorldQuad(cam, static_cast<SDL_Texture*>(cache_.texture()), c, uv, color);
  // The line's height on screen, in the font's own pixel size (a line is taller than the size).
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (const Vec3& corner : c) {
    const Vec3 s = cam.WorldToScreenPoint(corner);
    minX = std::min(minX, s.x);
    maxX = std::max(maxX, s.x);
    minY = std::min(minY, s.y);
    maxY = std::max(maxY, s.y);
  }
  drawnRect_ = {minX, minY, maxX - minX, maxY - minY};
  // Dividing by the whole texture's height keeps this right for several lines: 80 texture pixels
  // shown 40 high at size 64 give 32.
  drawnPx_ = drawnRect_.height * static_cast<float>(fontSize) / static_cast<float>(cache_.height());
  drawnClip_ = cam.Clips() && !unclipped ? cam.clipRect : Rect{};
  drawnFrame_ = Time::frameCount;
}

}  // namespace velmora
