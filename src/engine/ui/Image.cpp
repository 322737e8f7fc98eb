/*
 * Turns an element's local rectangle into textured quads. Draw takes one of two paths: a sliced
 * picture with a texture becomes up to nine pieces, and the rest become one, fitted to the aspect
 * and then cut to the fill. Both end in Piece, which puts the corners through the transform. Face
 * and Draw share the Rim rule.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Image);

namespace {
// One axis-aligned piece of the element's local rectangle with its part of the image.
void Piece(RenderSystem& rs, const Transform& t, SDL_Texture* tex, float x0, float y0, float x1, float y1, float u0,
           float v0, float u1, float v1, Color c) {
  // Drops empty pieces, such as a fill of 0 or a middle column between touching rims.
  if (x1 <= x0 || y1 <= y0) return;
  Vec3 a = t.TransformPoint({x0, y0, 0}), b = t.TransformPoint({x0, y1, 0}), d = t.TransformPoint({x1, y1, 0}),
       e = t.TransformPoint({x1, y0, 0});
  Vec2 s[4] = {{a.x, a.y}, {b.x, b.y}, {d.x, d.y}, {e.x, e.y}};
  // Image v runs down, local y up.
  Vec2 uv[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
  rs.DrawQuad(tex, s, uv, c);
}
}  // namespace

// A 64 x 48 sprite with no border set gives b = 12, or 6 units at scale 0.5. A rectangle 8 wide
// holds it to 4, so opposite rims meet but do not cross.
Vec2 Image::Rim(int pw, int ph, const Rect& r) const {
  const float b = sliceBorder > 0 ? sliceBorder : static_cast<float>(std::min(pw, ph)) * 0.25f;
  return {std::min(b * sliceScale, r.width * 0.5f), std::min(b * sliceScale, r.height * 0.5f)};
}

Rect Image::Face(const Rect& r) const {
  if (type != Type::Sliced || !sprite || sprite->width <= 0 || sprite->height <= 0) return r;
  const Vec2 rim = Rim(sprite->width, sprite->height, r);
  return {r.x + rim.x, r.y + rim.y, r.width - 2 * rim.x, r.height - 2 * rim.y};
}

void Image::Draw(RenderSystem& rs) {
  UIRect* ui = rectTransform();
  if (!ui) return;
  Color c = DrawColor();
  if (c.a <= 0) return;
  Rect r = ui->lastRect();
  const Transform& t = transform();
  SDL_Texture* tex = sprite ? rs.Texture(sprite) : nullptr;
  // Going on without the set sprite's texture would paint a plain block of the colour.
  if (sprite && !tex) return;
  int pw = 0, ph = 0;
  if (tex) rs.TextureSize(sprite, pw, ph);

  if (type == Type::Sliced && tex && pw > 0 && ph > 0) {
    float b = sliceBorder > 0 ? sliceBorder : static_cast<float>(std::min(pw, ph)) * 0.25f;
    const Vec2 rim = Rim(pw, ph, r);
    const float bx = rim.x, by = rim.y;
    // The image is cut at the unscaled border, so a rim held smaller squeezes the corners instead
    // of cropping them.
    float ub = b / static_cast<float>(pw), vb = b / static_cast<float>(ph);
    float xs[4] = {r.x, r.x + bx, r.x + r.width - bx, r.x + r.width};
    float ys[4] = {r.y, r.y + by, r.y + r.height - by, r.y + r.height};
    float us[4] = {0, ub, 1 - ub, 1};
    float vs[4] = {1, 1 - vb, vb, 0};  // bottom to top in image v
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) Piece(rs, t, tex, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j + 1], us[i + 1], vs[j], c);
    return;
  }

  float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  if (preserveAspect && pw > 0 && ph > 0 && r.height > 0) {
    float a = static_cast<float>(pw) / static_cast<float>(ph);
    float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    float w = r.width, h = r.height;
    if (w / h > a) w = h * a;
    else h = w / a;
    x0 = cx - w * 0.5f, x1 = cx + w * 0.5f, y0 = cy - h * 0.5f, y1 = cy + h * 0.5f;
  }
  float u1 = 1, vTop = 0;
  // Rectangle and image are cut by the same share, so the picture is uncovered, not squeezed: at
  // 0.25 vertical, vTop is 0.75 and the bottom quarter shows.
  if (type == Type::Filled) {
    float f = Mathf::Clamp01(fillAmount);
    if (fillMethod == FillMethod::Horizontal) {
      x1 = x0 + (x1 - x0) * f;
      u1 = f;
    } else {
      y1 = y0 + (y1 - y0) * f;
      vTop = 1 - f;
    }
  }
  Piece(rs, t, tex, x0, y0, x1, y1, 0, vTop, u1, 1, c);
}

}  // namespace velmora
