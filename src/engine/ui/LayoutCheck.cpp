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

struct Item {
  const GameObject* obj;
  Rect r;                   // what shows of it, inside its clip
  Rect full;                // all of it
  std::optional<Rect> clip;
  const GameObject* layer;  // null: the world
  Kind kind;
  int order;  // drawing order: the world first, then the overlay as it is drawn
  std::string text;
  std::vector<std::string> notes;  // what is wrong with it alone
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

// More than a pixel's sliver of both in common.
bool Meet(const Rect& a, const Rect& b) {
  auto both = Intersect(a, b);
  return both && both->width > 1 && both->height > 1;
}

Rect Window() { return {0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)}; }

bool CoversScreen(const Rect& r) {
  return r.x <= 1 && r.y <= 1 && r.x + r.width >= static_cast<float>(Screen::width) - 1 &&
         r.y + r.height >= static_cast<float>(Screen::height) - 1;
}

// Maps two opposite corners; min and fabs keep the size positive when a negative scale swaps them.
Rect ToScreen(const Transform& t, const Rect& local) {
  Vec3 a = t.TransformPoint({local.x, local.y, 0}), b = t.TransformPoint({local.x + local.width, local.y + local.height, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// A picture's rectangle as if it were not turned: a spinning star covers about its own size,
// not the box around its corners.
Rect Upright(UIRect& ui) {
  const Rect r = ui.rect();
  const Vec3 scale = ui.transform().LossyScale();
  const Vec3 c = ui.transform().TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
  const float w = r.width * std::fabs(scale.x), h = r.height * std::fabs(scale.y);
  return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

std::string Quoted(const Item& it) { return LayoutCheck::PathOf(it.obj) + " \"" + it.text + "\""; }

class Walker {
 public:
  std::vector<Item> items;
  // Where the last solid backdrop was drawn: nothing before it shows.
  size_t hiddenBefore = 0;

  void Walk(Transform* t, const GameObject* layer, std::optional<Rect> clip) {
    GameObject* g = t->gameObject();
    if (!g->ActiveSelf() || g->Destroyed()) return;
    UIRect* r = g->GetComponent<UIRect>();
    if (r) {
      Rect sr = r->ScreenRect();
      const bool visible = CanvasGroup::AlphaOf(g) > 0.01f && sr.width >= 1 && sr.height >= 1;
      for (auto& c : g->Components()) {
        auto* gr = dynamic_cast<Graphic*>(c.get());
        if (visible && gr && gr->Alive() && gr->enabled() && gr->raycastTarget && !dynamic_cast<Selectable*>(c.get()) &&
            CoversScreen(sr) && !g->GetComponent<Selectable>()) {
          layer = g;  // a backdrop: what is under it belongs to another layer
          auto* im = dynamic_cast<Image*>(gr);
          if (im && !im->sprite && im->DrawColor().a >= 0.99f) hiddenBefore = items.size();
        }
      }
      if (visible) {
        if (auto* s = g->GetComponent<Selectable>(); s && s->enabled() && !CoversScreen(sr)) Add(g, sr, layer, clip, Kind::Control);
        // A picture of its own (a control's face is the control).
        if (auto* im = g->GetComponent<Image>(); im && im->enabled() && !g->GetComponent<Selectable>() && !CoversScreen(sr) &&
                                                  im->DrawColor().a > 0.01f && im->fillAmount > 0)
          Add(g, Drawn(*im, Upright(*r)), layer, clip, Kind::Picture);
        if (auto* tx = g->GetComponent<Text>(); tx && tx->enabled() && !tx->text.empty() && tx->drawnPixelSize() > 0 &&
                                                 tx->DrawColor().a > 0.01f) {
          const Rect glyphs = ToScreen(g->transform(), tx->glyphRect());
          if (Add(g, glyphs, layer, clip, Kind::Text, tx->text)) {
            auto& notes = items.back().notes;
            if (static_cast<float>(tx->drawnPixelSize()) < LayoutCheck::kMinTextPixels - 0.5f)
              notes.push_back("text too small: " + LayoutCheck::PathOf(g) + " \"" + tx->text + "\" drawn at " +
                              std::to_string(tx->drawnPixelSize()) + " px");
            if (tx->overflowing())
              notes.push_back("text overflows: " + LayoutCheck::PathOf(g) + " \"" + tx->text + "\" needs " + Show(glyphs) +
                              ", has " + Show(sr));
          }
        }
      }
      if (auto* v = g->GetComponent<ScrollView>(); v && v->enabled()) {
        clip = clip ? Intersect(*clip, sr) : std::optional<Rect>(sr);
        if (!clip) return;  // nothing of the list shows
      }
    }
    for (Transform* child : t->Children()) Walk(child, layer, clip);
  }

  // False when the clip shows nothing of it.
  bool Add(const GameObject* g, Rect r, const GameObject* layer, const std::optional<Rect>& clip, Kind kind,
           std::string text = "") {
    Rect shown = r;
    if (clip) {
      auto inside = Intersect(r, *clip);
      if (!inside) return false;
      shown = *inside;
    }
    items.push_back({g, shown, r, clip, layer, kind, static_cast<int>(items.size()), std::move(text), {}});
    return true;
  }
};

// The world's labels of the last drawing that show on screen: too small to read, or cut.
void WorldText(Walker& w) {
  long last = -1;
  for (Renderer* r : Renderer::All())
    if (auto* l = dynamic_cast<TextLabel*>(r); l && l->IsActiveAndEnabled()) last = std::max(last, l->drawnFrame());
  if (last < 0) return;
  for (Renderer* r : Renderer::All()) {
    auto* l = dynamic_cast<TextLabel*>(r);
    if (!l || !l->IsActiveAndEnabled() || l->drawnFrame() != last || l->text.empty() || l->EffectiveColor().a <= 0.01f) continue;
    const Rect& at = l->drawnRect();
    // Past the window's edge the world goes on: only a camera's clip is a clip here.
    const bool clipped = l->drawnClip().width > 0;
    const std::optional<Rect> view = clipped ? Intersect(l->drawnClip(), Window()) : std::optional<Rect>(Window());
    if (!view || !Intersect(at, *view)) continue;  // not in view: the map scrolled past it
    w.Add(l->gameObject(), at, nullptr, clipped ? view : std::nullopt, Kind::Text, l->text);
    if (l->drawnPixelSize() >= LayoutCheck::kMinTextPixels - 0.5f) continue;
    char px[32];
    std::snprintf(px, sizeof px, "%.1f", static_cast<double>(l->drawnPixelSize()));
    w.items.back().notes.push_back("text too small: " + LayoutCheck::PathOf(l->gameObject()) + " \"" + l->text + "\" drawn at " + px +
                         " px in the world at " + Show(at));
  }
}

// What the window's edge, a clip or the own control's edge cuts off.
void Cut(const Item& it, std::vector<std::string>& problems) {
  const Rect window = Window();
  const std::string size = std::to_string(Screen::width) + " x " + std::to_string(Screen::height);
  if (it.kind == Kind::Picture) return;  // a picture may run off an edge on purpose (a panorama)
  if (!Contains(window, it.r)) {
    if (it.kind == Kind::Control)
      problems.push_back("control outside the window: " + LayoutCheck::PathOf(it.obj) + " at " + Show(it.r) + " in " + size);
    else if (!Intersect(it.r, window))
      problems.push_back("text outside the window: " + Quoted(it) + " at " + Show(it.r) + " in " + size);
    else
      problems.push_back("text cut by the window edge: " + Quoted(it) + " at " + Show(it.r) + " in " + size);
    return;
  }
  if (it.kind == Kind::Text && it.clip && !Contains(*it.clip, it.full))
    problems.push_back("text cut by a clip: " + Quoted(it) + " at " + Show(it.full) + ", shown inside " + Show(*it.clip));
  if (it.kind != Kind::Text || !it.layer) return;
  // A label reaching into its control's rim or past it spills out of the button's face.
  if (const GameObject* control = ControlOf(it.obj); control && control != it.obj)
    if (auto* cr = control->GetComponent<UIRect>()) {
      const Image* im = control->GetComponent<Image>();
      const Rect face = ToScreen(control->transform(), im && im->enabled() ? im->Face(cr->rect()) : cr->rect());
      if (!Contains(face, it.full))
        problems.push_back("label spills out of its control: " + Quoted(it) + " at " + Show(it.full) + ", its control " +
                           LayoutCheck::PathOf(control) + " at " + Show(face));
    }
}

bool Related(const Item& a, const Item& b) {
  return a.obj->transform().IsChildOf(&b.obj->transform()) || b.obj->transform().IsChildOf(&a.obj->transform());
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
  WorldText(w);
  // Root canvases as the overlay draws them: by sorting order, ties in creation order.
  std::vector<Canvas*> roots;
  for (Canvas* c : Canvas::All()) {
    if (!c->Alive() || !c->gameObject() || c->gameObject()->Destroyed() || !c->IsActiveAndEnabled()) continue;
    Transform* parent = c->transform().Parent();
    if (parent && Canvas::Of(parent->gameObject())) continue;  // drawn with its root
    roots.push_back(c);
  }
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : roots) w.Walk(&c->transform(), c->gameObject(), std::nullopt);
  auto isRoot = [&](const GameObject* layer) {
    return std::any_of(roots.begin(), roots.end(), [&](Canvas* c) { return c->gameObject() == layer; });
  };

  // A solid backdrop (the title layer) hides whatever was drawn before it.
  w.items.erase(w.items.begin(), w.items.begin() + static_cast<std::ptrdiff_t>(w.hiddenBefore));
  std::vector<std::string> problems;
  for (const Item& it : w.items) {
    problems.insert(problems.end(), it.notes.begin(), it.notes.end());
    Cut(it, problems);
  }
  for (size_t i = 0; i < w.items.size(); ++i) {
    bool covered = false;  // named once, under the first thing drawn over it
    for (size_t j = i + 1; j < w.items.size(); ++j) {
      const Item &a = w.items[i], &b = w.items[j];  // a is drawn first
      if (!Meet(a.r, b.r)) continue;
      if (!a.layer) {
        // The world shows through each canvas until a backdrop dims it: a label under a bar,
        // a button or a picture of the overlay is hidden from the player.
        if (!covered && b.layer && a.kind == Kind::Text && isRoot(b.layer)) {
          covered = true;
          problems.push_back("text covered: " + Quoted(a) + " in the world at " + Show(a.r) + " under " + PathOf(b.obj) + " " +
                               Show(b.r));
        }
        continue;
      }
      if (a.layer != b.layer || Related(a, b)) continue;
      // A text under a control or a picture drawn after it is hidden, however the two are made.
      if (a.kind == Kind::Text && b.kind != Kind::Text) {
        if (!covered)
          problems.push_back("text covered: " + Quoted(a) + " " + Show(a.r) + " under " + PathOf(b.obj) + " " + Show(b.r));
        covered = true;
        continue;
      }
      // A picture only counts against text it cuts across: one wholly behind a text is its
      // background, an icon and a label of one control are that control's own business, and
      // pictures may lie over each other and under controls.
      if (a.kind == Kind::Picture || b.kind == Kind::Picture) {
        const Item& pic = a.kind == Kind::Picture ? a : b;
        const Item& other = a.kind == Kind::Picture ? b : a;
        if (other.kind != Kind::Text || Contains(pic.r, other.r)) continue;
        if (const GameObject* control = ControlOf(pic.obj); control && control == ControlOf(other.obj)) continue;
      }
      problems.push_back("overlap: " + PathOf(a.obj) + " " + Show(a.r) + " and " + PathOf(b.obj) + " " + Show(b.r));
    }
  }
  return problems;
}

}  // namespace velmora
