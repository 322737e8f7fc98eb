/*
 * Keeps one Material per name in a shared map built on first use; looking up an unknown name
 * registers it.
 */
#include "engine/render/Material.h"

#include <map>
#include <memory>

namespace velmora {

namespace {
std::map<std::string, std::unique_ptr<Material>, std::less<>>& Store() {
  static std::map<std::string, std::unique_ptr<Material>, std::less<>> store;
  return store;
}
}  // namespace

Material* Material::Get(std::string_view name) {
  auto& s = Store();
  if (auto it = s.find(name); it != s.end()) return it->second.get();
  return Register(name, Color::White());
}

Material* Material::Register(std::string_view name, Color color, const Sprite* texture) {
  auto& s = Store();
  auto it = s.find(name);
  if (it == s.end()) it = s.emplace(std::string(name), std::make_unique<Material>()).first;
  // A known name is rewritten in place, so holders of the pointer see the new look. The map owns
  // each Material through a unique_ptr, which keeps its address fixed as entries are added.
  Material* m = it->second.get();
  m->name = std::string(name);
  m->color = color;
  m->texture = texture;
  return m;
}

}  // namespace velmora
