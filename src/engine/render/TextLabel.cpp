#include "engine/render/TextLabel.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(TextLabel);

namespace {
// 0, 1, 2 across and down for an anchor.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }
}  // namespace

void TextLabel::Localize(const std::string& msgid) {
  local_.Set([msgid] { return _(msgid); }, text);
}

void TextLabel::Localize(std::function<std::string()> make) { local_.Set(std::move(make), text); }

void TextLabel::Draw(RenderSystem& rs, const Camera& cam) {
  local_.Refresh(text);
  if (!cache_.Update(rs, text, fontSize, bold, 0, Column(anchor))) return;
  if (cache_.lineHeight() <= 0 || cache_.height() <= 0) return;
  float h = characterSize * static_cast<float>(cache_.height()) / static_cast<float>(cache_.lineHeight());
  float w = h * static_cast<float>(cache_.width()) / static_cast<float>(cache_.height());
  float x0 = Column(anchor) == 0 ? 0 : Column(anchor) == 1 ? -w * 0.5f : -w;
  float y1 = Row(anchor) == 0 ? 0 : Row(anchor) == 1 ? h * 0.5f : h;  // top edge
  const Transform& t = transform();
  static const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  const Color color = EffectiveColor();
  if (shadow) {
    const int outline = std::max(1, fontSize / 18);
    if (shadowCache_.Update(rs, text, fontSize, bold, 0, Column(anchor), outline) && shadowCache_.width() > 0) {
      // World units per texture pixel; the outline widens the text by its width on each side.
      const float unit = h / static_cast<float>(cache_.height());
      const float o = static_cast<float>(outline) * unit, drop = 0.03f * characterSize;
      const float sw = static_cast<float>(shadowCache_.width()) * unit, sh = static_cast<float>(shadowCache_.height()) * unit;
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
  drawnPx_ = drawnRect_.height * static_cast<float>(fontSize) / static_cast<float>(cache_.height());
  drawnClip_ = cam.Clips() && !unclipped ? cam.clipRect : Rect{};
  drawnFrame_ = Time::frameCount;
}

}  // namespace velmora
