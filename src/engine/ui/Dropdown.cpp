/*
 * Holds a chosen index into options, mirrors it in a caption, and builds a temporary list of
 * buttons to change it. Show creates the list as a separate canvas with a blocker and one button
 * per option; their click handlers lead back to Hide and SetValue. list_ is the sole record of
 * whether the list is open, so whatever closes it must go through Hide.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Dropdown);

void Dropdown::Start() { RefreshShownValue(); }

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

// Clamps first and compares afterwards: with three options, 7 becomes 2, and no event is raised if
// 2 was already chosen. The caption is refreshed before the event, so listeners see it up to date.
void Dropdown::Set(int v, bool notify) {
  int n = static_cast<int>(options.size());
  v = n == 0 ? 0 : std::clamp(v, 0, n - 1);
  bool changed = v != value_;
  value_ = v;
  RefreshShownValue();
  if (changed && notify) onValueChanged.Raise(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  // The chosen index is kept, but it may now point at an option that did not exist before, as when
  // the first options arrive.
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // Written directly rather than through Set, so clearing raises no onValueChanged.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (Text* t = captionText.Get())
    t->text = value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)] : "";
}

void Dropdown::HandleClick(Vec2) {
  if (!IsInteractable()) return;
  if (IsExpanded()) Hide();
  else Show();
}

bool Dropdown::Submit() {
  if (!IsInteractable()) return false;
  HandleClick({});
  return true;
}

void Dropdown::Show() {
  if (IsExpanded() || !IsInteractable()) return;
  UIRect* own = GetComponent<UIRect>();
  Canvas* canvas = Canvas::Of(gameObject());
  if (!own || !canvas) return;
  // The list is a canvas of its own above everything, so nothing else catches the pointer
  // while it is open; a full-screen blocker closes it on a click outside.
  GameObject* root = GameObject::Create("Dropdown List");
  auto* rc = root->AddComponent<Canvas>();
  rc->sortingOrder = 30000;
  // Shares the scaling of the dropdown's own canvas, so itemHeight means the same size in the
  // list.
  rc->CopyScaling(*canvas);
  list_ = root;

  // The handlers hold a Ref instead of a raw pointer and check it at each click, in case the
  // dropdown is gone by then.
  Ref<Dropdown> self(this);
  GameObject* blocker = UI::CreateElement("Blocker", root);
  blocker->GetComponent<UIRect>()->Stretch();
  auto* bimg = blocker->AddComponent<Image>();
  bimg->color = Color{0, 0, 0, 0.25f};
  auto* bbtn = blocker->AddComponent<Button>();
  // One colour for all three states keeps the dimming even as the pointer moves over it or
  // presses.
  bbtn->highlightedColor = bbtn->pressedColor = bbtn->normalColor;
  bbtn->navigable = false;
  bbtn->backAction = true;  // Esc closes the list unchanged
  bbtn->onClick.Subscribe(this, [self] {
    if (Dropdown* d = self.Get()) d->Hide();
  });

  // Place the list just below the control, in the list canvas's units.
  Rect sr = own->ScreenRect();
  float s = rc->scaleFactor();
  float w = sr.width / s;
  float h = itemHeight * static_cast<float>(options.size());
  GameObject* panel = UI::CreateElement("Panel", root);
  auto* pr = panel->GetComponent<UIRect>();
  pr->anchorMin = pr->anchorMax = {0, 0};
  pr->pivot = {0, 1};
  pr->sizeDelta = {w, h};
  // The pivot is the panel's top left, so y is its top edge. Raising it to at least h keeps the
  // bottom on screen: five rows of 40 above a control whose lower edge is at 150 put the top at
  // 200.
  pr->anchoredPosition = {sr.x / s, std::max(h, sr.y / s)};
  auto* pimg = panel->AddComponent<Image>();
  pimg->sprite = Assets::GetSprite("panel");
  pimg->type = Image::Type::Sliced;
  pimg->sliceBorder = 56;

  for (size_t i = 0; i < options.size(); ++i) {
    GameObject* item = UI::CreateElement("Item " + std::to_string(i), panel);
    auto* ir = item->GetComponent<UIRect>();
    ir->anchorMin = {0, 1};
    ir->anchorMax = {1, 1};
    ir->pivot = {0.5f, 1};
    ir->sizeDelta = {-8, itemHeight - 4};
    // Each row hangs from the panel's top, 4 units shorter than its slot. At itemHeight 40, row 1
    // spans -42 to -78, leaving a gap of 4 between rows.
    ir->anchoredPosition = {0, -2 - itemHeight * static_cast<float>(i)};
    auto* img = item->AddComponent<Image>();
    img->color = static_cast<int>(i) == value_ ? Color{0.55f, 0.75f, 1, 0.4f} : Color{1, 1, 1, 0.1f};
    auto* btn = item->AddComponent<Button>();
    // Tints multiply: above one they brighten the faint row (colours clamp when drawn).
    btn->highlightedColor = Color{1, 1, 1, 3.5f};
    // A plain row's alpha of 0.1 becomes 0.35 highlighted and 0.5 pressed.
    btn->pressedColor = Color{0.8f, 0.8f, 0.8f, 5};
    int index = static_cast<int>(i);
    btn->defaultFocus = index == value_;
    btn->onClick.Subscribe(this, [self, index] {
      if (Dropdown* d = self.Get()) {
        // Closed before the value is set, so onValueChanged listeners find the dropdown no longer
        // expanded.
        d->Hide();
        d->SetValue(index);
      }
    });
    GameObject* label = UI::CreateElement("Label", item);
    label->GetComponent<UIRect>()->Stretch();
    auto* t = label->AddComponent<Text>();
    t->text = options[i];
    t->fontSize = static_cast<int>(itemHeight * 0.55f);
    t->color = Color{0.95f, 0.95f, 1, 1};
  }
}

void Dropdown::Hide() {
  if (GameObject* g = list_.Get()) Destroy(g);
  // Dropping the reference here makes IsExpanded() false at once; calling Hide again does nothing.
  list_.Reset();
}

// The list is a separate root object, not a child, so it has to be closed explicitly when the
// dropdown is disabled or destroyed.
void Dropdown::OnDisable() { Hide(); }
void Dropdown::OnDestroy() { Hide(); }

}  // namespace velmora
