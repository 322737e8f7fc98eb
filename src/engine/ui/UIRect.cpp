/*
 * Turns anchors, pivot and size into a rectangle and writes the resulting placement to the
 * transform. Layout climbs through the parent rectangles and works back down, while LayoutAgainst
 * does the arithmetic from a parent rectangle it is given. The screen queries lay out first and
 * then go through the transform, so scale and rotation count. The offset setters only change the
 * stored values, which take effect at the next layout.
 */
#include "engine/ui/UIRect.h"

#include <algorithm>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(UIRect);

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

UIRect* UIRect::parentRect() const {
  Transform* p = transform().Parent();
  return p ? p->gameObject()->GetComponent<UIRect>() : nullptr;
}

Canvas* UIRect::canvas() const { return Canvas::Of(gameObject()); }

void UIRect::Layout() {
  Transform& t = transform();
  UIRect* parent = parentRect();
  Canvas* own = GetComponent<Canvas>();
  if (own && !parent) {
    // A root canvas covers the screen, scaled about its centre.
    float s = own->scaleFactor();
    // A 1920 by 1080 screen at scale 1.5 gives a canvas of 1280 by 720 units. The anchors, pivot
    // and size of a root canvas are overwritten on each layout, so values set by hand do not last.
    float w = static_cast<float>(Screen::width) / s, h = static_cast<float>(Screen::height) / s;
    pivot = {0.5f, 0.5f};
    anchorMin = anchorMax = {0.5f, 0.5f};
    anchoredPosition = {};
    sizeDelta = {w, h};
    rect_ = {-w * 0.5f, -h * 0.5f, w, h};
    Vec3 lp{static_cast<float>(Screen::width) * 0.5f, static_cast<float>(Screen::height) * 0.5f, 0};
    if (t.LocalPosition() != lp) t.SetLocalPosition(lp);
    Vec3 ls{s, s, 1};
    if (t.LocalScale() != ls) t.SetLocalScale(ls);
    return;
  }
  Rect pr;
  if (parent) {
    parent->Layout();
    pr = parent->rect_;
  } else {
    pr = {0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
  }
  LayoutAgainst(pr);
}

void UIRect::LayoutAgainst(const Rect& pr) {
  // Along x, with a parent from -400 and 800 wide, anchors 0.25 and 0.75 span -200 to 200. A
  // sizeDelta of -20 makes the width 380, and a pivot of 0.5 puts the rectangle's left at -190 and
  // the pivot at 0.
  Vec2 amin{pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height};
  Vec2 amax{pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height};
  float w = amax.x - amin.x + sizeDelta.x, h = amax.y - amin.y + sizeDelta.y;
  rect_ = {-pivot.x * w, -pivot.y * h, w, h};
  Vec2 pos = amin + Mul(amax - amin, pivot) + anchoredPosition;
  // The last test runs the fit once more after both flags are turned off, which restores the
  // element's own scale.
  if (fitInParent || coverParent || fit_ != 1) ApplyFit(pr);
  Transform& t = transform();
  Vec3 lp{pos.x, pos.y, t.LocalPosition().z};
  if (t.LocalPosition() != lp) t.SetLocalPosition(lp);
}

void UIRect::ApplyFit(const Rect& pr) {
  Transform& t = transform();
  // A scale other than the one written here was set by someone else (a zoom): it becomes the
  // element's own scale, and the fit multiplies it.
  if (t.LocalScale() != written_) ownScale_ = t.LocalScale();
  float f = 1;
  float m = 0;
  if (fitInParent) {
    if (Canvas* c = canvas()) m = c->safeMargin;
    const float aw = pr.width - 2 * m, ah = pr.height - 2 * m;
    // The tighter axis wins: 1000 units in a parent of 800 with margin 20 gives 760 / 1000 = 0.76.
    // Starting from 1, it never enlarges.
    if (rect_.width > 0 && aw > 0) f = std::min(f, aw / rect_.width);
    if (rect_.height > 0 && ah > 0) f = std::min(f, ah / rect_.height);
    // Shrunk about its pivot only, never moved: a panel sliding in or out keeps its path.
    f = std::max(f, 0.05f);
  } else if (coverParent) {
    if (rect_.width > 0) f = std::max(f, pr.width / rect_.width);
    if (rect_.height > 0) f = std::max(f, pr.height / rect_.height);
  }
  fit_ = f;
  // With an own scale of 1.2 and a fit of 0.5 this writes 0.6. If an animation then sets 1.5, that
  // becomes the own scale and 0.75 is written.
  written_ = {ownScale_.x * f, ownScale_.y * f, ownScale_.z};
  if (t.LocalScale() != written_) t.SetLocalScale(written_);
}

Rect UIRect::rect() {
  Layout();
  return rect_;
}

Vec3 UIRect::position() {
  Layout();
  return transform().Position();
}

void UIRect::SetPosition(Vec3 screen) {
  Layout();
  Transform* p = transform().Parent();
  Vec3 local = p ? p->InverseTransformPoint(screen) : screen;
  Vec3 cur = transform().LocalPosition();
  // Needs the layout above, which makes the current local position valid to measure the shift
  // from.
  anchoredPosition += Vec2{local.x - cur.x, local.y - cur.y};
  Layout();
}

void UIRect::GetWorldCorners(Vec3 out[4]) {
  Layout();
  const Transform& t = transform();
  const Rect& r = rect_;
  out[0] = t.TransformPoint({r.x, r.y, 0});
  out[1] = t.TransformPoint({r.x, r.y + r.height, 0});
  out[2] = t.TransformPoint({r.x + r.width, r.y + r.height, 0});
  out[3] = t.TransformPoint({r.x + r.width, r.y, 0});
}

Rect UIRect::ScreenRect() {
  Vec3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool UIRect::ContainsScreenPoint(Vec2 screen) {
  Layout();
  Vec3 s = transform().LossyScale();
  // A scale of almost zero cannot be inverted, so such an element contains no point.
  if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
  Vec3 local = transform().InverseTransformPoint({screen.x, screen.y, 0});
  // Right and top edges are excluded, so of two elements side by side only one claims a point on
  // the shared edge.
  return local.x >= rect_.x && local.x < rect_.x + rect_.width && local.y >= rect_.y && local.y < rect_.y + rect_.height;
}

Vec2 UIRect::offsetMin() const { return anchoredPosition - Mul(sizeDelta, pivot); }
Vec2 UIRect::offsetMax() const { return anchoredPosition + Mul(sizeDelta, Vec2{1 - pivot.x, 1 - pivot.y}); }

void UIRect::SetOffsetMin(Vec2 v) {
  // Keeps the opposite corner still. With pivot 0.5, position 10 and size 100 the offsets are -40
  // and 60; setting the minimum to -20 gives size 80 and position 20, and the maximum remains 60.
  Vec2 off = v - offsetMin();
  sizeDelta -= off;
  anchoredPosition += Mul(off, Vec2{1 - pivot.x, 1 - pivot.y});
}

void UIRect::SetOffsetMax(Vec2 v) {
  Vec2 off = v - offsetMax();
  sizeDelta += off;
  anchoredPosition += Mul(off, pivot);
}

void UIRect::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

}  // namespace velmora
