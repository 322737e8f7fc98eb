#pragma once
// Building blocks of the game's on-screen screens: anchored elements, images, labels, the
// dimming dialog root, the zooming panel and sprite buttons that click audibly. Screens are
// declared with anchors and sizes in the 1280x720 reference units of their overlay.
#include <functional>
#include <string>

#include "engine/Math.h"

namespace velmora {

class Button;
class Component;
class GameObject;
class Image;
class Text;

namespace ui {

inline const Color kDim{0, 0, 0, 0.55f};
inline const Color kTitle{1.0f, 0.86f, 0.35f, 1};

// An element under parent, anchored (and pivoted, unless told otherwise) at one point.
GameObject* Element(const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size);
GameObject* Element(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size);
Image* AddImage(GameObject* g, const char* sprite, bool sliced = false);
Text* AddText(GameObject* g, const std::string& s, int size, Color c = Color::White());
// A picture that never catches the pointer.
Image* Picture(const std::string& name, GameObject* parent, const char* sprite, Vec2 anchor, Vec2 pos, Vec2 size);

// A full-screen root that dims what is under it and catches the pointer.
GameObject* DialogRoot(const char* name, GameObject* parent = nullptr);
// The zooming panel with a title.
GameObject* Panel(GameObject* root, Vec2 size, const std::string& title);

enum class Look { Normal, Green, Red };

// A sprite button with a label (and an optional icon) that clicks audibly and then runs
// onClick; `once` makes it refuse a second press (a dialog shrinking away).
Button* MakeButton(const char* name, GameObject* parent, Vec2 pos, Vec2 size, const std::string& label, Look look,
                   Component* owner, std::function<void()> onClick, const char* icon = nullptr, bool once = false);

}  // namespace ui
}  // namespace velmora
