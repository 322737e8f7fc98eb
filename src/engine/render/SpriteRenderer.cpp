/*
 * Draws a sprite, or its material's texture, as one textured quad placed by the object's
 * transform: Draw fetches the texture, Quad fits and places the corners, and only a quad the
 * render system really drew goes on to DrawnSprites.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawnSprites.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(SpriteRenderer);

const Sprite* SpriteRenderer::Shown() const { return material && material->texture ? material->texture : sprite; }

bool SpriteRenderer::Quad(RenderSystem* rs, Vec3 corners[4]) const {
  const Sprite* shown = Shown();
  if (!shown) return false;
  float w = size.x, h = size.y;
  if (preserveAspect && rs) {
    int pw = 0, ph = 0;
    if (rs->TextureSize(shown, pw, ph) && pw > 0 && ph > 0) {
      float a = static_cast<float>(pw) / static_cast<float>(ph);
      // Only the side too long for the image shrinks, so the quad stays within size: a 100x100
      // image in a 2x1 size gives 2 > 1, hence 1x1.
      if (w / h > a) w = h * a;
      else h = w / a;
    }
  }
  const Transform& t = transform();
  corners[0] = t.TransformPoint({-w * 0.5f, -h * 0.5f, 0});
  corners[1] = t.TransformPoint({-w * 0.5f, h * 0.5f, 0});
  corners[2] = t.TransformPoint({w * 0.5f, h * 0.5f, 0});
  corners[3] = t.TransformPoint({w * 0.5f, -h * 0.5f, 0});
  return true;
}

void SpriteRenderer::Draw(RenderSystem& rs, const Camera& cam) {
  const Sprite* shown = Shown();
  if (!shown) return;
  SDL_Texture* tex = rs.Texture(shown);
  if (!tex) return;
  Vec3 c[4];
  if (!Quad(&rs, c)) return;
  float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
  float vTop = flipY ? 1.0f : 0.0f, vBottom = 1.0f - vTop;
  // Same corner order as Quad; v runs down, so the unflipped bottom edge has v = 1.
  Vec2 uv[4] = {{u0, vBottom}, {u0, vTop}, {u1, vTop}, {u1, vBottom}};
  if (rs.DrawWorldQuad(cam, tex, c, uv, EffectiveColor()) && DrawnSprites::Kept()) DrawnSprites::Add(*this, cam, c);
}

}  // namespace velmora
