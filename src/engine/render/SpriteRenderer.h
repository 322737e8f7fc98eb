#pragma once
// A sprite drawn as a flat quad under the object's full 3D placement, seen by the camera in
// perspective. The quad lies in the object's local XY plane, centred on its position, facing
// -Z (towards a camera that looks along +Z).
#include "engine/Assets.h"
#include "engine/render/Renderer.h"

namespace velmora {

class SpriteRenderer : public Renderer {
 public:
  const Sprite* sprite = nullptr;  // nothing is drawn without one
  bool flipX = false;
  bool flipY = false;
  // Quad size in local units before the object's scale.
  Vec2 size{1, 1};
  // Keep the image's aspect inside `size` (once its pixels are known).
  bool preserveAspect = false;

  // The image drawn: the material's own when it has one, else the sprite.
  const Sprite* Shown() const;
  // The quad's corners in the world (bottom-left, top-left, top-right, bottom-right); false
  // when there is nothing to draw. Without a renderer the image's aspect is not known, and
  // preserveAspect leaves the size as it is.
  bool Quad(RenderSystem* rs, Vec3 corners[4]) const;

 protected:
  void Draw(RenderSystem& rs, const Camera& cam) override;
};

}  // namespace velmora
