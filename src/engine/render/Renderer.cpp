#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace velmora {

namespace {
std::vector<Renderer*>& Registry() {
  static std::vector<Renderer*> all;
  return all;
}
}  // namespace

Renderer::Renderer() { Registry().push_back(this); }
Renderer::~Renderer() { std::erase(Registry(), this); }

const std::vector<Renderer*>& Renderer::All() { return Registry(); }

Color Renderer::EffectiveColor() const { return material ? color * material->color : color; }

float Renderer::SortDepth(const Camera& cam) const {
  const Transform& ct = cam.transform();
  return Vec3::Dot(transform().Position() - ct.Position(), ct.Forward());
}

}  // namespace velmora
