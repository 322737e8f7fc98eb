#pragma once
// Base of everything drawn in the world (sprites, world text, particles, light effects).
// Drawn after every camera's background, ordered by sortingOrder and then far to near.
// A renderer is drawn while its component is enabled and its object is active.
#include <cstddef>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace velmora {

struct Material;
class Camera;
class RenderSystem;

class Renderer : public Component {
 public:
  const Material* material = nullptr;  // shared; its colour multiplies `color`
  Color color = Color::White();
  int sortingOrder = 0;
  // Drawn past the camera's clipRect: a backdrop that fills the screen behind a clipped view.
  bool unclipped = false;

  Renderer();
  ~Renderer() override;

  // color x material colour.
  Color EffectiveColor() const;

  // Every renderer alive (tests, the drawing pass).
  static const std::vector<Renderer*>& All();

 protected:
  friend class RenderSystem;
  // Depth used for far-to-near ordering: the camera-space z of the object's position.
  virtual float SortDepth(const Camera& cam) const;
  virtual void Draw(RenderSystem& rs, const Camera& cam) = 0;

 private:
  static void CloseRegistry();
  size_t slot_ = 0;  // place in the list of every renderer
};

}  // namespace velmora
