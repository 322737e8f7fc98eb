#pragma once
// A shared look for renderers: a colour that multiplies the renderer's own, and optionally a
// texture that replaces the sprite. Materials are shared and never owned by renderers.
#include <string>
#include <string_view>

#include "engine/Assets.h"
#include "engine/Math.h"

namespace velmora {

struct Material {
  std::string name;
  Color color = Color::White();
  const Sprite* texture = nullptr;  // null: the renderer's own sprite

  // A material by name; registers a white one on first use. Pointers stay valid for the
  // whole run.
  static Material* Get(std::string_view name);
  static Material* Register(std::string_view name, Color color, const Sprite* texture = nullptr);
};

}  // namespace velmora
