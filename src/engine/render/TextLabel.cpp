#include "engine/render/TextLabel.h"

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(TextLabel);

namespace {
// 0, 1, 2 across and down for an anchor.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }
}  // namespace

void TextLabel::Draw(RenderSystem& rs, const Camera& cam) {
  if (!cache_.Update(rs, text, fontSize, bold, 0, Column(anchor))) return;
  if (cache_.lineHeight() <= 0 || cache_.height() <= 0) return;
  float h = characterSize * static_cast<float>(cache_.height()) / static_cast<float>(cache_.lineHeight());
  float w = h * static_cast<float>(cache_.width()) / static_cast<float>(cache_.height());
  float x0 = Column(anchor) == 0 ? 0 : Column(anchor) == 1 ? -w * 0.5f : -w;
  float y1 = Row(anchor) == 0 ? 0 : Row(anchor) == 1 ? h * 0.5f : h;  // top edge
  const Transform& t = transform();
  Vec3 c[4] = {t.TransformPoint({x0, y1 - h, 0}), t.TransformPoint({x0, y1, 0}), t.TransformPoint({x0 + w, y1, 0}),
               t.TransformPoint({x0 + w, y1 - h, 0})};
  static const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  rs.DrawWorldQuad(cam, static_cast<SDL_Texture*>(cache_.texture()), c, uv, EffectiveColor());
}

}  // namespace velmora
