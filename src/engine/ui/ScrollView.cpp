/*
 * Scrolls by writing one clamped offset into the content's anchored y. Wheel, drag and Reveal all
 * end in SetScrollPosition, which keeps the offset between 0 and maxScroll. Screen distances are
 * divided by the view's scale first, because the offset is in canvas units.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/UIRect.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(ScrollView);

ScrollView::ScrollView() {
  navigable = false;
  // The view itself never looks pressed or highlighted.
  highlightedColor = pressedColor = normalColor;
}

float ScrollView::maxScroll() {
  UIRect* view = GetComponent<UIRect>();
  UIRect* c = content.Get();
  if (!view || !c) return 0;
  // Content shorter than the view gives 0, so it cannot scroll.
  return std::max(0.0f, c->rect().height - view->rect().height);
}

void ScrollView::SetScrollPosition(float p) {
  position_ = std::clamp(p, 0.0f, maxScroll());
  Apply();
}

void ScrollView::Apply() {
  if (UIRect* c = content.Get()) c->anchoredPosition.y = position_;
}

void ScrollView::Update() {
  // The content or the view may have changed size (a resize, rows added): stay in range.
  if (position_ > maxScroll()) SetScrollPosition(position_);
}

void ScrollView::Reveal(UIRect* element) {
  UIRect* view = GetComponent<UIRect>();
  if (!view || !element || !content) return;
  Rect v = view->ScreenRect(), e = element->ScreenRect();
  // Screen pixels per canvas unit: at 2, an element 40 pixels below the view scrolls by 20.
  float s = view->rect().height > 0 ? v.height / view->rect().height : 0.0f;
  if (s <= 0) return;
  // Screen y grows upwards; scrolling down moves the content up.
  if (e.y + e.height > v.y + v.height) ScrollBy(-(e.y + e.height - v.y - v.height) / s);
  else if (e.y < v.y) ScrollBy((v.y - e.y) / s);
}

void ScrollView::HandlePointerDown(Vec2 screen) {
  dragFromY_ = screen.y;
  dragFromPosition_ = position_;
}

void ScrollView::HandleDrag(Vec2 screen) {
  UIRect* view = GetComponent<UIRect>();
  if (!view) return;
  Rect local = view->rect(), onScreen = view->ScreenRect();
  float s = local.height > 0 ? onScreen.height / local.height : 1.0f;
  if (s <= 0) return;
  // Measured from where the press began, so clamping at an end adds no drift.
  SetScrollPosition(dragFromPosition_ + (screen.y - dragFromY_) / s);
}

ScrollView* ScrollView::Around(const GameObject* obj) {
  // Starts at the parent: a view does not count as around itself.
  for (const Transform* t = obj ? obj->transform().Parent() : nullptr; t; t = t->Parent())
    if (auto* v = t->gameObject()->GetComponent<ScrollView>(); v && v->enabled()) return v;
  return nullptr;
}

}  // namespace velmora
