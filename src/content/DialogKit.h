#pragma once
// The building blocks the dialogs and screens are made of: anchored elements, images, labels,
// the dimmed full-screen root with its zooming panel, and sprite buttons that click audibly.
// Screens are declared with anchors and sizes in the 1280x720 reference units of their overlay.
#include <functional>
#include <string>

#include "engine/Math.h"

namespace velmora {

class Button;
class Component;
class GameObject;
class Image;
class Text;

namespace dialogkit {

inline const Color kDim{0, 0, 0, 0.55f};
inline const Color kTitle{1.0f, 0.86f, 0.35f, 1};

GameObject* Element(const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size);
// The same with its own pivot.
GameObject* Element(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size);
Image* AddImage(GameObject* g, const char* sprite, bool sliced = false);
// A label showing s in the player's language (mark a literal with N_ for the catalogue).
Text* AddText(GameObject* g, const std::string& s, int size, Color c = Color::White());
// A picture that never catches the pointer.
Image* Picture(const std::string& name, GameObject* parent, const char* sprite, Vec2 anchor, Vec2 pos, Vec2 size);
// A full-screen root that dims the field and catches the pointer, so nothing under it reacts.
GameObject* DialogRoot(const char* name, GameObject* parent = nullptr);
// The zooming panel with a title.
GameObject* Panel(GameObject* root, Vec2 size, const std::string& title);

enum class Look { Normal, Green, Red };

// A sprite button with a label (and an optional icon) that clicks audibly and then runs
// onClick; with once set, a press makes it non-interactable first.
Button* MakeButton(const char* name, GameObject* parent, Vec2 pos, Vec2 size, const std::string& label, Look look,
                   Component* owner, std::function<void()> onClick, const char* icon = nullptr, bool once = false);

}  // namespace dialogkit
}  // namespace velmora
