/*
 * Makes the controls of the level editor's side panel on top of the dialog helpers. A row spans
 * its stack, and labels, buttons and fields are placed inside it through AtLeft, by their distance
 * from the row's left edge. Input leaves through the callbacks given at creation, while Show,
 * SetIcon, SetLabel and Mark bring existing controls up to date. The name lists are fixed tables.
 */
#include "content/EditorKit.h"

#include <charconv>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"

namespace velmora::editorkit {

using namespace dialogkit;

// The tile pictures a level can draw, the gems first.
const std::vector<const char*>& TileNames() {
  // Built on the first call and shared from then on, so the returned reference stays valid while
  // the program runs. The other lists work the same way.
  static const std::vector<const char*> names = {"gem-red",  "gem-blue",   "gem-green",  "gem-yellow",   "gem-purple",
                                                 "gem-orange", "gem-pink", "gem-cyan",   "gem-joker",    "freeze",
                                                 "fairydust_1", "bomb",    "fireworks-up", "rock",       "outoforder"};
  return names;
}
// What a requirement can ask for: the tiles a player can collect.
const std::vector<const char*>& CollectableNames() {
  // Each of these is in TileNames too, but an index does not carry over: "freeze" is 8 here and 9
  // there.
  static const std::vector<const char*> names = {"gem-red",    "gem-blue", "gem-green", "gem-yellow", "gem-purple",
                                                 "gem-orange", "gem-pink", "gem-cyan",  "freeze",     "fairydust_1"};
  return names;
}
// Pictures beside a story page: none, the hints and the gems.
const std::vector<const char*>& PageNames() {
  static const std::vector<const char*> names = {"", "hint-slide", "hint-stars", "hint-bombs", "hint-chains",
                                                 "hint-specials", "gem-red", "gem-blue", "gem-green", "gem-yellow"};
  return names;
}

// The behaviour classes a level can name, when registered (the move budget is the clock's).
const std::vector<const char*>& BehaviourNames() {
  // The list comes back whole, without a look at which classes are registered.
  static const std::vector<const char*> names = {"", "FreezeColumn", "RowShift", "FreeFall", "MeteorShower",
                                                 "RainCloud", "TileRotate", "Level01"};
  return names;
}
// The whole string has to be a number that fits an int: "12" and "-3" parse, while "", "12a", "
// 5", "+5" and an overflowing value give nullopt.
std::optional<int> ParseInt(const std::string& s) {
  int n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// A row of the side panel: across its width, kRowH high unless told.
GameObject* Row(GameObject* stack, const std::string& name, float height) {
  GameObject* g = Element(name, stack, {0, 1}, {0.5f, 1}, {0, 0}, {0, height});
  UIRect* r = g->GetComponent<UIRect>();
  // These anchors replace the single point Element set, so the width follows the stack and
  // sizeDelta.x becomes an inset: -16 leaves 8 free on each side, 384 in a stack 400 wide. Row
  // gives no vertical offset of its own.
  r->anchorMin = {0, 1};
  r->anchorMax = {1, 1};
  r->sizeDelta = {-16, height};
  return g;
}

// Left-aligned at x in its row, w wide.
void AtLeft(GameObject* g, float x, float w, float h) {
  UIRect* r = g->GetComponent<UIRect>();
  // Anchor and pivot share the left middle, so x is the distance to the control's left edge and it
  // stays centred in rows of any height.
  r->anchorMin = r->anchorMax = {0, 0.5f};
  r->pivot = {0, 0.5f};
  r->anchoredPosition = {x, 0};
  r->sizeDelta = {w, h};
}

Text* Label(GameObject* row, const std::string& text, float x, float w, int size, Color c) {
  GameObject* g = UI::CreateElement("Label", row);
  AtLeft(g, x, w, kRowH);
  Text* t = AddText(g, text, size, c);
  t->alignment = TextAnchor::MiddleLeft;
  return t;
}

Text* Heading(GameObject* stack, const std::string& name, const std::string& text) {
  GameObject* row = Row(stack, name, 44);
  Text* t = Label(row, text, 0, 360, 30, kTitle);
  // Label makes its element kRowH, 52, high; in this lower row it would stick out by 4 above and
  // below.
  t->gameObject()->GetComponent<UIRect>()->sizeDelta.y = 44;
  return t;
}

// A thinner rim than a dialog's buttons have: the label keeps room in a row this low.
void Thin(Button* b) { b->GetComponent<Image>()->sliceScale = 0.25f; }

Button* Small(GameObject* row, const char* name, const std::string& label, float x, float w, Component* owner,
              std::function<void()> fn, Look look) {
  Button* b = MakeButton(name, row, {0, 0}, {w, kRowH - 6}, label, look, owner, std::move(fn));
  // Replaces the centred placement from MakeButton. The size must match the one given there,
  // because the label's width was worked out from it.
  AtLeft(b->gameObject(), x, w, kRowH - 6);
  Thin(b);
  if (Transform* l = b->transform().Find("Label")) {
    // MakeButton's 34 is meant for taller buttons; this one is 46 high.
    l->gameObject()->GetComponent<Text>()->fontSize = 26;
    l->gameObject()->GetComponent<Text>()->wrap = false;
  }
  return b;
}

// A button showing a tile picture.
Button* IconButton(GameObject* row, const std::string& name, const Sprite* sprite, float x, float size, Component* owner,
                   std::function<void()> fn) {
  // The label is empty but still there, so SetLabel works on these buttons as well.
  Button* b = MakeButton(name.c_str(), row, {0, 0}, {size, size}, "", Look::Normal, owner, std::move(fn));
  AtLeft(b->gameObject(), x, size, size);
  Thin(b);
  GameObject* pic = UI::CreateElement("Picture", b->gameObject());
  UIRect* pr = pic->GetComponent<UIRect>();
  pr->Stretch();
  // Leaves a rim of 6 on each side: a button of 52 shows a picture of 40.
  pr->sizeDelta = {-12, -12};
  Image* img = pic->AddComponent<Image>();
  img->sprite = sprite;
  img->preserveAspect = true;
  img->raycastTarget = false;
  // An image without a sprite would cover the button with a plain white square, so it is made
  // fully transparent.
  if (!sprite) img->color = Color{1, 1, 1, 0};
  return b;
}
// Does nothing on a button that has no "Picture" child. The colour is set both ways, since an
// earlier null sprite may have left the picture transparent.
void SetIcon(Button* b, const Sprite* sprite) {
  if (Transform* p = b->transform().Find("Picture")) {
    Image* img = p->gameObject()->GetComponent<Image>();
    img->sprite = sprite;
    img->color = sprite ? Color::White() : Color{1, 1, 1, 0};
  }
}
// Sets the text as given, without Localize, so the caller passes wording that is ready to show.
void SetLabel(Button* b, const std::string& text) {
  if (Transform* l = b->transform().Find("Label")) l->gameObject()->GetComponent<Text>()->text = text;
}
// Touches this button alone: when the choice moves, the caller also has to unmark the previous
// one.
void Mark(Button* b, bool chosen) { b->normalColor = chosen ? kChosen : Color::White(); }

InputField* Field(GameObject* row, const char* name, float x, float w, bool number, Component* owner,
                  std::function<void(const std::string&)> changed) {
  GameObject* g = UI::CreateElement(name, row);
  AtLeft(g, x, w, kRowH - 8);
  AddImage(g, nullptr)->color = Color{0.05f, 0.06f, 0.12f, 0.9f};
  InputField* f = g->AddComponent<InputField>();
  if (number) f->contentType = InputField::ContentType::IntegerNumber;
  // Six characters keep a typed number well inside the range of int, at most 999999.
  f->characterLimit = number ? 6 : 120;
  GameObject* typed = UI::CreateElement("Text", g);
  typed->GetComponent<UIRect>()->Stretch();
  typed->GetComponent<UIRect>()->sizeDelta = {-12, 0};
  f->textComponent = AddText(typed, "", 26);
  f->textComponent->alignment = TextAnchor::MiddleLeft;
  // The callback gets the raw text, even from a number field, so it has to cope with an empty
  // string; ParseInt returns nullopt for that.
  f->onValueChanged.Subscribe(owner, std::move(changed));
  return f;
}
// Shows a value, unless the person is typing into the field (its handlers are off meanwhile).
void Show(InputField* f, const std::string& value) {
  // A null field is skipped, and so is an equal value, so repeated refreshes leave unchanged
  // fields alone.
  if (f && !f->isFocused() && f->text() != value) f->SetText(value);
}

void ClearChildren(GameObject* g) {
  // Walks a copy of the child list, so the loop does not depend on the live list while children
  // are being destroyed. The object g itself stays.
  for (Transform* t : std::vector<Transform*>(g->transform().Children().begin(), g->transform().Children().end()))
    Destroy(t->gameObject());
}

}  // namespace velmora::editorkit
