/*
 * Builds dialog parts out of plain UI elements: each helper creates an object under a parent or
 * adds a component to one, and returns it for further adjustment. Element sets the geometry that
 * pictures, panels and buttons rest on. A dialog grows from the outside in, with a dimmed root, a
 * panel on it, then texts and buttons as children. Other code finds a button's text by the child
 * name "Label", so that name has to stay.
 */
#include "content/DialogKit.h"

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/audio/AudioManager.h"
#include "game/dialogs/DialogEvents.h"
#include "game/dialogs/DialogZoom.h"

namespace velmora::dialogkit {

GameObject* Element(const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject* g = UI::CreateElement(name, parent);
  UIRect* r = g->GetComponent<UIRect>();
  r->anchorMin = r->anchorMax = anchor;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return g;
}

// Only the pivot changes and pos is not corrected for it, so pos then places the pivot: with {0,
// 0.5} and x = -118 the left edge lies at -118, not the centre.
GameObject* Element(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
  GameObject* g = Element(name.c_str(), parent, anchor, pos, size);
  g->GetComponent<UIRect>()->pivot = pivot;
  return g;
}

Image* AddImage(GameObject* g, const char* sprite, bool sliced) {
  Image* img = g->AddComponent<Image>();
  // Without a sprite the image is a flat area of its colour, which DialogRoot uses for the
  // dimming.
  img->sprite = sprite ? Assets::GetSprite(sprite) : nullptr;
  if (sliced) img->type = Image::Type::Sliced;
  return img;
}

Text* AddText(GameObject* g, const std::string& s, int size, Color c) {
  Text* t = g->AddComponent<Text>();
  t->Localize(s);
  t->fontSize = size;
  t->color = c;
  return t;
}

Image* Picture(const std::string& name, GameObject* parent, const char* sprite, Vec2 anchor, Vec2 pos, Vec2 size) {
  Image* img = AddImage(Element(name.c_str(), parent, anchor, pos, size), sprite);
  img->preserveAspect = true;
  // Lets a press on a button's icon reach the button underneath.
  img->raycastTarget = false;
  return img;
}

GameObject* DialogRoot(const char* name, GameObject* parent) {
  GameObject* root = UI::CreateElement(name, parent);
  root->GetComponent<UIRect>()->Stretch();
  AddImage(root, nullptr)->color = kDim;
  return root;
}

GameObject* Panel(GameObject* root, Vec2 size, const std::string& title) {
  GameObject* panel = Element("Panel", root, {0.5f, 0.5f}, {0, 0}, size);
  // Small and portrait windows shrink the panel rather than cut it.
  panel->GetComponent<UIRect>()->fitInParent = true;
  AddImage(panel, "panel", true);
  // Clear of a close control in either top corner.
  GameObject* t = Element("Title", panel, {0.5f, 1}, {0, -60}, {size.x - 200, 80});
  AddText(t, title, 52, kTitle);
  panel->AddComponent<DialogEvents>();
  // Callers take this component from the returned panel to close it before they act.
  panel->AddComponent<DialogZoom>();
  return panel;
}

Button* MakeButton(const char* name, GameObject* parent, Vec2 pos, Vec2 size, const std::string& label, Look look,
                   Component* owner, std::function<void()> onClick, const char* icon, bool once) {
  const char* sprite = look == Look::Green ? "button-green" : look == Look::Red ? "button-red" : "button";
  GameObject* g = Element(name, parent, {0.5f, 0.5f}, pos, size);
  AddImage(g, sprite, true);
  Button* b = g->AddComponent<Button>();
  // Width kept free for the icon. On a 300 by 84 button the icon ends about 76 from the left edge;
  // textLeft is 67.2, so the label is 208.8 wide and runs from 79.2 to 288.
  float textLeft = 0;
  if (icon) {
    Picture("Icon", g, icon, {0, 0.5f}, {size.y * 0.5f + 8, 0}, {size.y * 0.62f, size.y * 0.62f});
    // The label starts past the icon's right edge: a long word would run into it otherwise.
    textLeft = size.y * 0.8f;
  }
  GameObject* t = Element("Label", g, {0.5f, 0.5f}, {textLeft * 0.5f, 0}, {size.x - 24 - textLeft, size.y});
  // One line, drawn smaller when a language's word is long: two lines leave the button's face.
  AddText(t, label, 34)->wrap = false;
  bool green = look == Look::Green;
  Ref<Button> self = b;
  b->onClick.Subscribe(owner, [green, once, self, fn = std::move(onClick)] {
    // A second press while the dialog shrinks away would answer it twice.
    if (once && self) self->interactable = false;
    // The sound comes before fn, and without an AudioManager fn still runs.
    if (AudioManager* a = AudioManager::Instance()) green ? a->GreenButtonClick() : a->ButtonClick();
    fn();
  });
  return b;
}

}  // namespace velmora::dialogkit
