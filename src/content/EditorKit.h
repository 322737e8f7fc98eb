#pragma once
// The level editor's small controls: rows of its side panel, left-aligned labels and buttons,
// buttons showing a tile, text fields, and the lists of what the editor offers.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/DialogKit.h"
#include "engine/Language.h"
#include "engine/Math.h"

namespace velmora {

class Button;
class Component;
class GameObject;
class InputField;
class Text;
struct Sprite;

namespace editorkit {

inline const Color kBar{0.16f, 0.18f, 0.34f, 0.95f};
inline const Color kField{0.08f, 0.09f, 0.16f, 1};
inline const Color kChosen{1, 0.84f, 0.3f, 1};
inline const Color kWarn{1, 0.62f, 0.5f, 1};
constexpr float kRowH = 52;

// The tile pictures a level can draw, the gems first.
const std::vector<const char*>& TileNames();
// What a requirement can ask for: the tiles a player can collect.
const std::vector<const char*>& CollectableNames();
// Pictures beside a story page: none, the hints and the gems.
const std::vector<const char*>& PageNames();
// The behaviour classes a level can name, when registered (the move budget is the clock's).
const std::vector<const char*>& BehaviourNames();
struct SceneChoice {
  const char* scene;
  const char* label;
};
constexpr SceneChoice kScenes[] = {{"", N_("Grid")}, {"GamePlayChained", N_("Chains")}, {"GamePlayStorm", N_("Storm")}};

template <class T>
size_t NextIndex(const std::vector<T>& list, size_t at) {
  return list.empty() ? 0 : (at + 1) % list.size();
}

std::optional<int> ParseInt(const std::string& s);

// A row of the side panel: across its width, kRowH high unless told.
GameObject* Row(GameObject* stack, const std::string& name, float height = kRowH);
// Left-aligned at x in its row, w wide.
void AtLeft(GameObject* g, float x, float w, float h);
Text* Label(GameObject* row, const std::string& text, float x, float w, int size = 26, Color c = Color::White());
Text* Heading(GameObject* stack, const std::string& name, const std::string& text);
// A thinner rim than a dialog's buttons have: the label keeps room in a row this low.
void Thin(Button* b);
Button* Small(GameObject* row, const char* name, const std::string& label, float x, float w, Component* owner,
              std::function<void()> fn, dialogkit::Look look = dialogkit::Look::Normal);
// A button showing a tile picture.
Button* IconButton(GameObject* row, const std::string& name, const Sprite* sprite, float x, float size, Component* owner,
                   std::function<void()> fn);
void SetIcon(Button* b, const Sprite* sprite);
void SetLabel(Button* b, const std::string& text);
// Marks the chosen one of a set of buttons.
void Mark(Button* b, bool chosen);
InputField* Field(GameObject* row, const char* name, float x, float w, bool number, Component* owner,
                  std::function<void(const std::string&)> changed);
// Shows a value, unless the person is typing into the field (its handlers are off meanwhile).
void Show(InputField* f, const std::string& value);
void ClearChildren(GameObject* g);

}  // namespace editorkit
}  // namespace velmora
