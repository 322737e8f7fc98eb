/*
 * Gathers the screen rectangles of visible controls, texts and pictures by walking each root
 * canvas, then reports what is wrong as lines of text. Walker descends the transform tree, handing
 * down the current layer and the clip of the enclosing scroll views, and fills items and problems
 * on the way. Problems then tests the items against the window and against each other in pairs.
 * Glyph rectangles and pixel sizes are those left by the last drawing, so a frame has to be drawn
 * first.
 */
#include "engine/ui/LayoutCheck.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace velmora {

namespace {

enum class Kind { Control, Text, Picture };

// One visible element in screen pixels. The rectangle is already cut to the enclosing scroll
// views, and layer is only compared by address: items with different layers are never tested for
// overlap.
struct Item {
  const GameObject* obj;
  Rect r;
  const GameObject* layer;
  Kind kind;
};

// One pixel of slack on each side absorbs rounding, so an inner rectangle sticking out by 1 still
// counts as contained.
bool Contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.x + inner.width <= outer.x + outer.width + 1 &&
         inner.y + inner.height <= outer.y + outer.height + 1;
}

// The control an element is part of (itself, or its nearest ancestor with a Selectable).
const GameObject* ControlOf(const GameObject* g) {
  for (const Transform* t = &g->transform(); t; t = t->Parent())
    if (t->gameObject()->GetComponent<Selectable>()) return t->gameObject();
  return nullptr;
}

// What of its rectangle a picture covers: a kept aspect draws it smaller, centred.
Rect Drawn(const Image& im, Rect r) {
  // Without a usable sprite size or rectangle height there is no ratio to compute, so the full
  // rectangle stands.
  if (!im.preserveAspect || !im.sprite || im.sprite->width <= 0 || im.sprite->height <= 0 || r.height <= 0) return r;
  const float a = static_cast<float>(im.sprite->width) / static_cast<float>(im.sprite->height);
  // The tighter side decides. A 200 x 100 sprite (a = 2) in a 100 x 100 rectangle takes the full
  // width, gets a height of 50 and is moved in by 25 vertically.
  const float w = r.width / r.height > a ? r.height * a : r.width, h = w / a;
  return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

std::string Show(const Rect& r) {
  std::ostringstream s;
  s << "(" << static_cast<int>(std::lround(r.x)) << ", " << static_cast<int>(std::lround(r.y)) << ", "
    << static_cast<int>(std::lround(r.width)) << " x " << static_cast<int>(std::lround(r.height)) << ")";
  return s.str();
}

// Rectangles that merely touch give nullopt, so callers need not test for an empty result
// themselves.
std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
  const Rect c = a.Intersection(b);
  if (c.width <= 0 || c.height <= 0) return std::nullopt;
  return c;
}

bool CoversScreen(const Rect& r) {
  return r.x <= 1 && r.y <= 1 && r.x + r.width >= static_cast<float>(Screen::width) - 1 &&
         r.y + r.height >= static_cast<float>(Screen::height) - 1;
}

// Maps two opposite corners; min and fabs keep the size positive when a negative scale swaps them.
Rect ToScreen(const Transform& t, const Rect& local) {
  Vec3 a = t.TransformPoint({local.x, local.y, 0}), b = t.TransformPoint({local.x + local.width, local.y + local.height, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

class Walker {
 public:
  std::vector<Item> items;
  std::vector<std::string> problems;

  // Layer and clip are passed by value: a change made here reaches the children of this object but
  // not its siblings. An inactive or destroyed object drops its whole subtree, while one that is
  // merely invisible or has no UIRect adds nothing itself and its children are still walked.
  void Walk(Transform* t, const GameObject* layer, std::optional<Rect> clip) {
    GameObject* g = t->gameObject();
    if (!g->ActiveSelf() || g->Destroyed()) return;
    UIRect* r = g->GetComponent<UIRect>();
    if (r) {
      Rect sr = r->ScreenRect();
      const bool visible = CanvasGroup::AlphaOf(g) > 0.01f && sr.width >= 1 && sr.height >= 1;
      // A backdrop is an enabled graphic that catches the pointer, covers the screen and sits on
      // an object without a Selectable. The layer has to change before the items below are added,
      // so that a text on the same object joins the new layer.
      for (auto& c : g->Components()) {
        auto* gr = dynamic_cast<Graphic*>(c.get());
        if (visible && gr && gr->Alive() && gr->enabled() && gr->raycastTarget && !dynamic_cast<Selectable*>(c.get()) &&
            CoversScreen(sr) && !g->GetComponent<Selectable>())
          layer = g;  // a backdrop: what is under it belongs to another layer
      }
      if (visible) {
        // A control covering the whole screen is left out, since it would overlap everything else
        // in its layer.
        if (auto* s = g->GetComponent<Selectable>(); s && s->enabled() && !CoversScreen(sr)) Add(g, sr, layer, clip, Kind::Control);
        // A picture of its own (a control's face is the control).
        if (auto* im = g->GetComponent<Image>(); im && im->enabled() && !g->GetComponent<Selectable>() && !CoversScreen(sr) &&
                                                  im->DrawColor().a > 0.01f && im->fillAmount > 0)
          Add(g, Drawn(*im, sr), layer, clip, Kind::Picture);
        if (auto* tx = g->GetComponent<Text>(); tx && tx->enabled() && !tx->text.empty() && tx->drawnPixelSize() > 0 &&
                                                 tx->DrawColor().a > 0.01f) {
          // The glyphs are measured rather than the element's rectangle, so a short word in a wide
          // box collides only where its letters are.
          const Rect glyphs = ToScreen(g->transform(), tx->glyphRect());
          Add(g, glyphs, layer, clip, Kind::Text);
          if (static_cast<float>(tx->drawnPixelSize()) < LayoutCheck::kMinTextPixels - 0.5f)
            problems.push_back("text too small: " + LayoutCheck::PathOf(g) + " \"" + tx->text + "\" drawn at " +
                               std::to_string(tx->drawnPixelSize()) + " px");
          // The unclipped rectangles are shown here, because overflow concerns the text's own box
          // and not what a scroll view lets through.
          if (tx->overflowing())
            problems.push_back("text overflows: " + LayoutCheck::PathOf(g) + " \"" + tx->text + "\" needs " + Show(glyphs) +
                               ", has " + Show(sr));
        }
      }
      if (auto* v = g->GetComponent<ScrollView>(); v && v->enabled()) {
        // Nested views narrow the clip further. The view itself was added above with the outer
        // clip, as its own rectangle does not cut it.
        clip = clip ? Intersect(*clip, sr) : std::optional<Rect>(sr);
        if (!clip) return;  // nothing of the list shows
      }
    }
    for (Transform* child : t->Children()) Walk(child, layer, clip);
  }

 private:
  void Add(const GameObject* g, Rect r, const GameObject* layer, const std::optional<Rect>& clip, Kind kind) {
    // An element scrolled entirely out of view is dropped, so it can neither overlap anything nor
    // count as outside the window.
    if (clip) {
      auto shown = Intersect(r, *clip);
      if (!shown) return;
      r = *shown;
    }
    items.push_back({g, r, layer, kind});
  }
};

// World text shrinks with the camera: the labels of the last drawing that show on screen.
void WorldTextTooSmall(std::vector<std::string>& problems) {
  // The newest frame stamp among the active labels identifies the last drawing. Labels with an
  // older stamp were not part of it, and their rectangles would be stale.
  long last = -1;
  for (Renderer* r : Renderer::All())
    if (auto* l = dynamic_cast<TextLabel*>(r); l && l->IsActiveAndEnabled()) last = std::max(last, l->drawnFrame());
  // No active label has been drawn yet.
  if (last < 0) return;
  const Rect window{0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
  for (Renderer* r : Renderer::All()) {
    auto* l = dynamic_cast<TextLabel*>(r);
    if (!l || !l->IsActiveAndEnabled() || l->drawnFrame() != last || l->text.empty() || l->EffectiveColor().a <= 0.01f) continue;
    // The half pixel matches the check for on-screen text: 10.4 is reported, 10.6 passes.
    if (!Intersect(l->drawnRect(), window) || l->drawnPixelSize() >= LayoutCheck::kMinTextPixels - 0.5f) continue;
    char px[32];
    std::snprintf(px, sizeof px, "%.1f", static_cast<double>(l->drawnPixelSize()));
    problems.push_back("text too small: " + LayoutCheck::PathOf(l->gameObject()) + " \"" + l->text + "\" drawn at " + px +
                       " px in the world at " + Show(l->drawnRect()));
  }
}

}  // namespace

// Climbs to the root, putting each parent's name in front; a null object gives an empty string.
std::string LayoutCheck::PathOf(const GameObject* obj) {
  std::string path;
  for (const Transform* t = obj ? &obj->transform() : nullptr; t; t = t->Parent())
    path = t->gameObject()->name + (path.empty() ? "" : "/" + path);
  return path;
}

std::vector<std::string> LayoutCheck::Problems() {
  Walker w;
  for (Canvas* c : Canvas::All()) {
    if (!c->Alive() || !c->gameObject() || c->gameObject()->Destroyed() || !c->IsActiveAndEnabled()) continue;
    Transform* parent = c->transform().Parent();
    // Walking a nested canvas here as well would list its elements twice, under two different
    // layers.
    if (parent && Canvas::Of(parent->gameObject())) continue;  // drawn with its root
    w.Walk(&c->transform(), c->gameObject(), std::nullopt);
  }
  const float W = static_cast<float>(Screen::width), H = static_cast<float>(Screen::height);
  WorldTextTooSmall(w.problems);
  // These are the clipped rectangles, so a row half hidden by a scroll view is judged by its
  // visible half.
  for (const Item& it : w.items) {
    if (it.kind == Kind::Picture) continue;  // a picture may run off an edge on purpose (a panorama)
    if (it.r.x < -1 || it.r.y < -1 || it.r.x + it.r.width > W + 1 || it.r.y + it.r.height > H + 1)
      w.problems.push_back(std::string(it.kind == Kind::Text ? "text" : "control") + " outside the window: " + PathOf(it.obj) + " at " +
                           Show(it.r) + " in " + std::to_string(Screen::width) + " x " + std::to_string(Screen::height));
  }
  for (size_t i = 0; i < w.items.size(); ++i) {
    // Starting at i + 1 tests each pair once and never an item against itself.
    for (size_t j = i + 1; j < w.items.size(); ++j) {
      const Item &a = w.items[i], &b = w.items[j];
      if (a.layer != b.layer) continue;
      // A control's own label and icon lie inside it.
      if (a.obj->transform().IsChildOf(&b.obj->transform()) || b.obj->transform().IsChildOf(&a.obj->transform())) continue;
      // A picture only counts against text it cuts across: one wholly behind a text is its
      // background, an icon and a label of one control are that control's own business, and
      // pictures may lie over each other and under controls.
      if (a.kind == Kind::Picture || b.kind == Kind::Picture) {
        // When both are pictures, other is a picture too and the next test skips the pair.
        const Item& pic = a.kind == Kind::Picture ? a : b;
        const Item& other = a.kind == Kind::Picture ? b : a;
        if (other.kind != Kind::Text || Contains(pic.r, other.r)) continue;
        if (const GameObject* control = ControlOf(pic.obj); control && control == ControlOf(other.obj)) continue;
      }
      auto both = Intersect(a.r, b.r);
      // Neighbours may share up to one pixel: spans 0 to 100 and 99 to 200 pass, while 0 to 100
      // and 98 to 200 are reported if they also overlap vertically by more than one.
      if (!both || both->width <= 1 || both->height <= 1) continue;
      w.problems.push_back("overlap: " + PathOf(a.obj) + " " + Show(a.r) + " and " + PathOf(b.obj) + " " + Show(b.r));
    }
  }
  return w.problems;
}

}  // namespace velmora
