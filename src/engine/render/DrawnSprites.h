#pragma once
// The world's sprites as the last frame showed them: each one drawn, in drawing order (later
// ones over earlier ones), with the rectangle it covered on the screen. It is what a player saw
// of the world, and nothing of the physics behind it.
//
// A window's frames record it while they draw. A headless run draws nothing, so at the end of
// each frame it works the record out for its window size (Screen::width x Screen::height)
// from the same cameras, drawing order and quads the drawing uses, with moving bodies shown
// between their physics poses as a window draws them. Kept only while someone asks for it: it
// costs a little every frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/World.h"

namespace velmora {

struct Sprite;
class Camera;
class SpriteRenderer;

struct DrawnSprite {
  const Sprite* picture = nullptr;  // the image drawn (a material's own image when it has one)
  std::string name;                 // the drawing object's name
  std::string owner;                // its parent's name, empty at the top
  // The object at the top of its hierarchy, by creation number: a stone's picture and its
  // overlay share it.
  std::uint64_t thing = 0;
  // The quad's bounds on the screen, pixels, y up, within a clipping camera's part of the
  // window; may reach past the window.
  Rect rect;
};

class DrawnSprites {
 public:
  static void Keep(bool on);
  static bool Kept();
  static const std::vector<DrawnSprite>& Last();
  // The frame (Time::frameCount) the record was made in; -1 when there is none.
  static long Frame();

  // The drawing's side: a frame's record begins, and every sprite it draws is added.
  static void Begin();
  static void Add(const SpriteRenderer& sprite, const Camera& cam, const Vec3 corners[4]);
  // Works the record out without drawing, as a frame drawn now would show the world.
  static void Measure();
  static void Clear();

  // Measures at the end of every frame that drew nothing (headless, or no renderer yet);
  // App installs it after the drawing.
  static std::unique_ptr<EngineSystem> Pass();
};

}  // namespace velmora
