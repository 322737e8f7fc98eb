#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace velmora {

namespace {
// In creation order, which is the drawing order of equals. A renderer that goes leaves a null
// in its place (a field's worth of renderers going one by one would each shift the whole list);
// the list is closed up before anyone reads it, or once half of it is holes.
struct Registry {
  std::vector<Renderer*> list;
  size_t holes = 0;
};
Registry& Renderers() {
  static Registry r;
  return r;
}
}  // namespace

void Renderer::CloseRegistry() {
  Registry& reg = Renderers();
  size_t kept = 0;
  for (Renderer* r : reg.list)
    if (r) {
      r->slot_ = kept;
      reg.list[kept++] = r;
    }
  reg.list.resize(kept);
  reg.holes = 0;
}

Renderer::Renderer() {
  Registry& r = Renderers();
  if (r.holes > 64 && r.holes * 2 > r.list.size()) CloseRegistry();
  slot_ = r.list.size();
  r.list.push_back(this);
}

Renderer::~Renderer() {
  Registry& r = Renderers();
  r.list[slot_] = nullptr;
  ++r.holes;
}

const std::vector<Renderer*>& Renderer::All() {
  Registry& r = Renderers();
  if (r.holes) CloseRegistry();
  return r.list;
}

Color Renderer::EffectiveColor() const { return material ? color * material->color : color; }

float Renderer::SortDepth(const Camera& cam) const {
  const Transform& ct = cam.transform();
  return Vec3::Dot(transform().Position() - ct.Position(), ct.Forward());
}

}  // namespace velmora
