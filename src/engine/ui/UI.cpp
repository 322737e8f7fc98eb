#include "engine/ui/UI.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIRect.h"

namespace velmora {

namespace {
// Two kinds of focus live here independently: focused is the text field that receives typing,
// focus is the control that keys move from and press. Controls are fetched with Get() at each use,
// and null means there is none.
struct PointerState {
  Ref<Selectable> hovered;
  Ref<Selectable> pressed;
  Ref<InputField> focused;
  Vec2 pressedAt{};
  // Far off any screen, meaning no pointer position yet: PointerMove compares it with -1e8 so that
  // the first report does not hide the focus frame.
  Vec2 lastPointer{-1e9f, -1e9f};
  // Keyboard focus.
  Ref<Selectable> focus;
  bool focusVisible = false;
  bool worldNavigation = false;
};
PointerState& P() {
  static PointerState p;
  return p;
}

// A canvas whose parent already belongs to a canvas is left out: it is drawn and hit as part of
// that tree, and listing it here would visit it twice.
bool IsRootCanvas(const Canvas* c) {
  if (!c->Alive() || !c->gameObject() || c->gameObject()->Destroyed() || !c->IsActiveAndEnabled()) return false;
  Transform* parent = c->transform().Parent();
  return !parent || !Canvas::Of(parent->gameObject());
}

// Root canvases in drawing order; the vector is reused so a frame allocates nothing.
const std::vector<Canvas*>& RootCanvases() {
  // The returned reference holds only until the next call, which clears and refills this same
  // vector.
  static std::vector<Canvas*> roots;
  roots.clear();
  for (Canvas* c : Canvas::All())
    if (IsRootCanvas(c)) roots.push_back(c);
  // Stable and in place: std::stable_sort would take a buffer from the heap every frame.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && roots[j]->sortingOrder < roots[j - 1]->sortingOrder; --j) std::swap(roots[j], roots[j - 1]);
  // The strict comparison leaves equal orders as Canvas::All gave them: orders 2a, 0, 2b, 1 end as
  // 0, 1, 2a, 2b.
  return roots;
}

// A scroll view's children are clipped to it, for the pointer as for drawing.
bool ClipsChildrenAway(GameObject* g, Vec2 p) {
  auto* view = g->GetComponent<ScrollView>();
  if (!view || !view->enabled()) return false;
  UIRect* r = view->GetComponent<UIRect>();
  return r && !r->ContainsScreenPoint(p);
}

// Children last to first, then the object's own graphics last to first: the exact reverse of
// DrawTree. The two must change together, or clicks would land on something other than what is
// seen. Clipping skips only the children, because a view's own graphics are drawn outside its
// clip. A graphic that does not block raycasts is passed over, and the search goes on to what lies
// beneath.
Graphic* HitInTree(Transform* t, Vec2 p) {
  GameObject* g = t->gameObject();
  if (!g->ActiveSelf() || g->Destroyed()) return nullptr;
  const auto& kids = t->Children();
  if (!ClipsChildrenAway(g, p))
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (Graphic* hit = HitInTree(*it, p)) return hit;
  const auto& comps = g->Components();
  for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
    auto* gr = dynamic_cast<Graphic*>(it->get());
    if (!gr || !gr->Alive() || !gr->enabled() || !gr->raycastTarget) continue;
    UIRect* r = gr->rectTransform();
    if (r && r->ContainsScreenPoint(p) && CanvasGroup::BlocksRaycastsAt(g)) return gr;
  }
  return nullptr;
}

void DrawTree(RenderSystem& rs, Transform* t, UIRect* parentRect) {
  GameObject* g = t->gameObject();
  if (!g->ActiveSelf() || g->Destroyed()) return;
  UIRect* r = g->GetComponent<UIRect>();
  if (r) {
    // On the way down each rectangle is laid out from its parent's finished one, which saves
    // climbing the parents again for every element. Canvases, and elements with no rectangle above
    // them, take the full Layout.
    if (parentRect && !g->GetComponent<Canvas>()) r->LayoutAgainst(parentRect->lastRect());
    else r->Layout();
  }
  for (auto& c : g->Components()) {
    auto* gr = dynamic_cast<Graphic*>(c.get());
    if (gr && gr->Alive() && gr->enabled()) gr->Draw(rs);
  }
  // An object without a UIRect hands the rectangle it was given on to its children.
  UIRect* forKids = r ? r : parentRect;
  auto* view = r ? g->GetComponent<ScrollView>() : nullptr;
  bool clip = view && view->enabled();
  if (clip) rs.PushClip(r->ScreenRect());
  // Children may be added while drawing (never expected, but cheap to guard).
  for (size_t i = 0; i < t->Children().size(); ++i) DrawTree(rs, t->Children()[i], forKids);
  if (clip) rs.PopClip();
}

// The control a graphic belongs to: the first enabled one on its object or above it.
Selectable* OwnerControl(Graphic* hit) {
  // Interactability is not tested here: a disabled-looking but enabled control still owns the hit,
  // so ControlAt answers null instead of offering a control further up.
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent()) {
    for (auto& c : t->gameObject()->Components()) {
      auto* s = dynamic_cast<Selectable*>(c.get());
      if (s && s->Alive() && s->enabled()) return s;
    }
  }
  return nullptr;
}

bool IsUnder(const Selectable* s, const GameObject* ancestor) {
  return s && ancestor && s->transform().IsChildOf(&ancestor->transform());
}

Vec2 Centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

Rect ControlRect(const Selectable* s) {
  UIRect* r = s->GetComponent<UIRect>();
  return r ? r->ScreenRect() : Rect{};
}

// The focus frame: four bars just outside the control.
void DrawFocusFrame(RenderSystem& rs, const Selectable* s) {
  Rect r = ControlRect(s);
  if (r.width <= 0 || r.height <= 0) return;
  // The bars thicken with the shorter screen side, from 3 pixels up: 720 gives 3, 1080 gives 4.5,
  // which rounds to 5.
  float k = std::max(3.0f, std::round(static_cast<float>(std::min(Screen::width, Screen::height)) / 240.0f));
  float gap = k;
  Rect o{r.x - gap - k, r.y - gap - k, r.width + 2 * (gap + k), r.height + 2 * (gap + k)};
  const Color c{1.0f, 0.92f, 0.3f, 1};
  rs.FillRect({o.x, o.y, o.width, k}, c);
  rs.FillRect({o.x, o.y + o.height - k, o.width, k}, c);
  // The side bars stop short of the top and bottom ones, so the corners are not filled twice.
  rs.FillRect({o.x, o.y + k, k, o.height - 2 * k}, c);
  rs.FillRect({o.x + o.width - k, o.y + k, k, o.height - 2 * k}, c);
}
}  // namespace

Graphic* UI::RaycastAt(Vec2 screen) {
  const auto& roots = RootCanvases();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (Graphic* hit = HitInTree(&(*it)->transform(), screen)) return hit;
  return nullptr;
}

Selectable* UI::ControlAt(Vec2 screen) {
  Selectable* s = OwnerControl(RaycastAt(screen));
  return s && s->IsInteractable() ? s : nullptr;
}

bool UI::IsPointerOverControl(Vec2 screen) { return RaycastAt(screen) != nullptr; }

void UI::PointerMove(Vec2 screen) {
  auto& p = P();
  if (screen.x != p.lastPointer.x || screen.y != p.lastPointer.y) {
    // The pointer moved: it is in use, not the keyboard (the first call only notes where it is).
    if (p.lastPointer.x > -1e8f) p.focusVisible = false;
    p.lastPointer = screen;
  }
  // A press on a control inside a scroll view that travels up or down becomes a scroll.
  if (Selectable* s = p.pressed.Get(); s && !dynamic_cast<ScrollView*>(s)) {
    // The press is handed over once the pointer is more than 12 pixels above or below where it
    // went down. The control gets its pointer-up but no click, since PointerUp will find the view
    // as the pressed one. The view is given the original press point, so the distance already
    // travelled is not lost to it.
    if (ScrollView* view = ScrollView::Around(s->gameObject());
        view && view->IsInteractable() && std::fabs(screen.y - p.pressedAt.y) > 12.0f) {
      s->HandlePointerUp(screen);
      p.pressed = view;
      view->HandlePointerDown(p.pressedAt);
    }
  }
  Selectable* now = ControlAt(screen);
  Selectable* before = p.hovered.Get();
  if (now != before) {
    // Stored before the callbacks, so a handler that asks hovered() gets the new control; the old
    // one hears its exit before the new one its enter.
    p.hovered = now;
    if (before) before->HandlePointerExit(screen);
    if (now) now->HandlePointerEnter(screen);
  }
  // Fetched again, because the press may have passed to a scroll view above and the hover handlers
  // may have changed it.
  if (Selectable* s = p.pressed.Get()) s->HandleDrag(screen);
}

void UI::PointerDown(Vec2 screen) {
  auto& p = P();
  // Brings the hover up to date first, for a press at a point no move has reported. This runs
  // before pressed is replaced, so any drag in it still goes to the earlier press.
  PointerMove(screen);
  Selectable* s = ControlAt(screen);
  if (InputField* f = p.focused.Get(); f && f != s) f->EndEdit();
  p.focusVisible = false;
  // May be null: a press on empty space forgets the earlier one, and the release then does
  // nothing.
  p.pressed = s;
  p.pressedAt = screen;
  if (s) s->HandlePointerDown(screen);
}

void UI::PointerUp(Vec2 screen) {
  auto& p = P();
  Selectable* s = p.pressed.Get();
  // Cleared before the handlers run, so pressed() is already empty inside them, or holds whatever
  // they press anew.
  p.pressed.Reset();
  if (!s) return;
  s->HandlePointerUp(screen);
  // The hit test comes after HandlePointerUp, so a control that this handler covered or made
  // non-interactable gets no click.
  if (ControlAt(screen) == s) s->HandleClick(screen);
}

void UI::Click(Vec2 screen) {
  PointerDown(screen);
  PointerUp(screen);
}

Selectable* UI::pressed() { return P().pressed.Get(); }
Selectable* UI::hovered() { return P().hovered.Get(); }

InputField* UI::focused() { return P().focused.Get(); }
void UI::Focus(InputField* field) {
  InputField* old = P().focused.Get();
  if (old == field) return;
  // The new field is in place before the old one ends its edit, so code run by EndEdit sees the
  // new focus. Submit clears the focus before EndEdit for the same reason.
  P().focused = field;
  if (old) old->EndEdit();
}
void UI::TextInput(std::string_view utf8) {
  if (InputField* f = focused()) f->Insert(std::string(utf8));
}
void UI::Backspace() {
  if (InputField* f = focused()) f->Backspace();
}
void UI::Submit() {
  if (InputField* f = focused()) {
    P().focused.Reset();
    f->EndEdit();
  }
}

bool UI::Scroll(Vec2 screen, float notches) {
  Graphic* hit = RaycastAt(screen);
  if (!hit) return false;
  // The climb starts at the topmost graphic, so a panel lying over a view keeps the wheel from it.
  // A view that is not interactable is passed over for one further up.
  for (Transform* t = &hit->transform(); t; t = t->Parent())
    if (auto* v = t->gameObject()->GetComponent<ScrollView>(); v && v->IsInteractable()) {
      v->Wheel(notches);
      return true;
    }
  return false;
}

// ---- keyboard focus ----

Selectable* UI::focusedControl() { return P().focus.Get(); }
bool UI::FocusVisible() { return P().focusVisible; }
void UI::SetFocusVisible(bool visible) { P().focusVisible = visible; }
void UI::SetWorldNavigation(bool on) {
  // The world taking the arrows back (a dialog over it has gone): a focus the overlay moved
  // onto what stays on screen meanwhile would keep them from it.
  if (on && !P().worldNavigation) P().focus.Reset();
  P().worldNavigation = on;
}
bool UI::WorldNavigation() { return P().worldNavigation; }

void UI::SetFocusedControl(Selectable* s) {
  // Null is accepted and clears the focus; the visible flag is still set, but Draw needs a control
  // before it draws the frame.
  P().focus = s;
  P().focusVisible = true;
  if (s)
    if (ScrollView* view = ScrollView::Around(s->gameObject())) view->Reveal(s->GetComponent<UIRect>());
}

bool UI::Reachable(const Selectable* s) {
  if (!s || !s->Alive() || !s->IsInteractable() || !Canvas::Of(s->gameObject())) return false;
  UIRect* r = s->GetComponent<UIRect>();
  if (!r) return false;
  Rect sr = r->ScreenRect();
  // Half a pixel or less on either side counts as nothing to aim at, as with a control scaled down
  // to zero.
  if (sr.width <= 0.5f || sr.height <= 0.5f) return false;
  Vec2 c = Centre(sr);
  // Scrolled out of its view: reachable when the view is.
  if (ScrollView* view = ScrollView::Around(s->gameObject())) {
    UIRect* vr = view->GetComponent<UIRect>();
    if (vr && !vr->ContainsScreenPoint(c)) {
      // A hit test at the control's own centre would fail here because the view clips it. The
      // view's centre is probed instead, and the hit must belong to the view or to something
      // inside it.
      Selectable* at = OwnerControl(RaycastAt(Centre(vr->ScreenRect())));
      return at == view || IsUnder(at, view->gameObject());
    }
  }
  if (c.x < 0 || c.y < 0 || c.x > static_cast<float>(Screen::width) || c.y > static_cast<float>(Screen::height)) return false;
  // Only the centre decides: a control covered at its edges stays reachable, one covered in the
  // middle does not. It also needs a raycast-target graphic there, its own or one beneath it in
  // the hierarchy.
  return OwnerControl(RaycastAt(c)) == s;
}

std::vector<Selectable*> UI::NavigableControls() {
  struct Item {
    Selectable* s;
    Rect r;
  };
  std::vector<Item> items;
  for (Selectable* s : Selectable::All())
    if (s->navigable && Reachable(s)) items.push_back({s, ControlRect(s)});
  // Reading order: by the top edge, rows of controls whose middles share a line, each row left
  // to right.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.r.y + a.r.height > b.r.y + b.r.height;
  });
  std::vector<Selectable*> out;
  out.reserve(items.size());
  for (size_t i = 0; i < items.size();) {
    size_t j = i + 1;
    // A row takes in every following control whose top edge lies above the middle of the row's
    // first one. With a first control at y 100 and height 40 the middle is 120: a top at 130
    // joins, a top at 118 starts the next row. Tops only descend from here, so the scan can stop
    // at the first miss.
    float mid = Centre(items[i].r).y;
    while (j < items.size() && items[j].r.y + items[j].r.height > mid) ++j;
    std::stable_sort(items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(j),
                     [](const Item& a, const Item& b) { return a.r.x < b.r.x; });
    for (size_t k = i; k < j; ++k) out.push_back(items[k].s);
    i = j;
  }
  return out;
}

namespace {
Selectable* DefaultOf(const std::vector<Selectable*>& controls) {
  for (Selectable* s : controls)
    if (s->defaultFocus) return s;
  return controls.empty() ? nullptr : controls.front();
}

// The nearest control in a direction: one that lies wholly past the focused one's middle,
// preferring those in line with it (overlapping it across the direction), then the nearest
// along the way, sideways distance counting double.
Selectable* Nearest(const std::vector<Selectable*>& controls, const Selectable* from, Vec2 dir) {
  Rect fr = ControlRect(from);
  Vec2 c = Centre(fr);
  Selectable* best = nullptr;
  float bestScore = 1e30f;
  bool bestInLine = false;
  for (Selectable* s : controls) {
    if (s == from) continue;
    Rect r = ControlRect(s);
    // Measured from the focused control's middle, not its edge, so a neighbour that overlaps it
    // slightly can still be reached.
    bool past = dir.x > 0 ? r.x > c.x : dir.x < 0 ? r.x + r.width < c.x : dir.y > 0 ? r.y > c.y : r.y + r.height < c.y;
    if (!past) continue;
    bool inLine = dir.x != 0 ? r.y < fr.y + fr.height && r.y + r.height > fr.y : r.x < fr.x + fr.width && r.x + r.width > fr.x;
    Vec2 d = Centre(r) - c;
    float ahead = std::fabs(d.x * dir.x + d.y * dir.y);
    float side = std::fabs(d.x * dir.y - d.y * dir.x);
    float score = inLine ? ahead : ahead + 2.0f * side;
    // Being in line outranks any score. Moving right, a control 300 ahead in line beats one 40
    // ahead and 50 aside, though that scores only 40 + 2 * 50 = 140. On a tie the earlier one in
    // reading order stays.
    if ((inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
      best = s;
      bestScore = score;
      bestInLine = inLine;
    }
  }
  return best;
}

// The keys that move the focus or press the focused control.
bool MovesOrPresses(Key k) {
  // Escape is not among them, so it goes back at once even while the focus frame is hidden.
  return k == Key::Tab || k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down || k == Key::Return ||
         k == Key::Space;
}
}  // namespace

bool UI::Navigate(Move move) {
  auto& p = P();
  std::vector<Selectable*> controls = NavigableControls();
  Selectable* cur = p.focus.Get();
  // A focus that has since been covered, disabled or removed from navigation counts as none, and
  // the move then enters the list afresh.
  bool curOk = cur && std::find(controls.begin(), controls.end(), cur) != controls.end();
  if (controls.empty()) {
    p.focus.Reset();
    return false;
  }
  if (move == Move::Next || move == Move::Previous) {
    bool next = move == Move::Next;
    if (!curOk) {
      SetFocusedControl(next ? controls.front() : controls.back());
      return true;
    }
    auto it = std::find(controls.begin(), controls.end(), cur);
    size_t i = static_cast<size_t>(it - controls.begin());
    bool past = next ? i + 1 >= controls.size() : i == 0;
    // Past either end the focus goes back to the world when it navigates, else it wraps.
    if (past && p.worldNavigation) {
      p.focus.Reset();
      p.focusVisible = true;
      return true;
    }
    // With three controls, Next from index 2 wraps to 0 and Previous from 0 wraps to 2.
    SetFocusedControl(controls[next ? (past ? 0 : i + 1) : (past ? controls.size() - 1 : i - 1)]);
    return true;
  }
  if (!curOk) {
    SetFocusedControl(DefaultOf(controls));
    return true;
  }
  Vec2 dir = move == Move::Left ? Vec2{-1, 0} : move == Move::Right ? Vec2{1, 0} : move == Move::Up ? Vec2{0, 1} : Vec2{0, -1};
  // The control is offered the arrow first and may use it to change its own value; the focus moves
  // on only when it declines.
  if (cur->MoveValue(static_cast<int>(dir.x), static_cast<int>(dir.y))) {
    p.focusVisible = true;
    return true;
  }
  Selectable* to = Nearest(controls, cur, dir);
  p.focusVisible = true;
  if (!to) return false;
  SetFocusedControl(to);
  return true;
}

bool UI::PressFocused() {
  Selectable* s = P().focus.Get();
  if (!s || !Reachable(s)) return false;
  P().focusVisible = true;
  return s->Submit();
}

bool UI::Back() {
  Selectable* last = nullptr;
  // Selectable::All is in creation order; what was created later is drawn later among
  // reachable controls, and only the top dialog's are reachable.
  for (Selectable* s : Selectable::All())
    if (s->backAction && Reachable(s)) last = s;
  if (!last) return false;
  // The answer of Submit is not passed on: finding a control is enough for Back to report true.
  last->Submit();
  return true;
}

bool UI::HandleKey(Key key, bool shift) {
  auto& p = P();
  // Typing goes to the field; Tab and Esc still leave it.
  if (p.focused.Get()) {
    // False leaves the key unused by the overlay, so arrows, Space and Return do not move the
    // focus while a field is edited.
    if (key != Key::Tab && key != Key::Escape) return false;
    // No return here: once the edit has ended, Tab goes on to move the focus and Escape to Back.
    Focus(nullptr);
  }
  Selectable* cur = p.focus.Get();
  bool focused = cur && Reachable(cur);
  // A focus not shown yet: the first key that would move or press it only shows where it is.
  if (focused && !p.focusVisible && MovesOrPresses(key)) {
    p.focusVisible = true;
    return true;
  }
  switch (key) {
    case Key::Tab:
      return Navigate(shift ? Move::Previous : Move::Next) || !NavigableControls().empty();
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down: {
      if (!focused && p.worldNavigation) return false;
      Move m = key == Key::Left ? Move::Left : key == Key::Right ? Move::Right : key == Key::Up ? Move::Up : Move::Down;
      Navigate(m);
      // A key pressed while a control has focus counts as used even if nothing lies that way, so
      // it does not also move something in the game.
      return focused || p.focus.Get() != nullptr;
    }
    case Key::Return:
    case Key::Space:
      if (!focused) {
        if (p.worldNavigation) return false;
        // Nothing focused yet: the first press shows where the focus is.
        std::vector<Selectable*> controls = NavigableControls();
        if (controls.empty()) return false;
        SetFocusedControl(DefaultOf(controls));
        return true;
      }
      PressFocused();
      return true;
    case Key::Escape:
      return Back();
    default:
      return false;
  }
}

void UI::UpdateFocus() {
  auto& p = P();
  Selectable* cur = p.focus.Get();
  if (cur && Reachable(cur)) return;
  p.focus.Reset();
  // While the pointer is in use, or the game navigates its own world, a lost focus stays empty
  // until a key asks for one.
  if (!p.focusVisible || p.worldNavigation) return;
  std::vector<Selectable*> controls = NavigableControls();
  // Set directly, so unlike SetFocusedControl this does not scroll a view to the control.
  if (!controls.empty()) p.focus = DefaultOf(controls);
}

void UI::DropFocus() {
  P().focus.Reset();
  P().worldNavigation = false;
}

GameObject* UI::CreateElement(std::string_view name, GameObject* parent) {
  GameObject* g = GameObject::Create(name, parent);
  if (!g->GetComponent<UIRect>()) g->AddComponent<UIRect>();
  return g;
}

void UI::Draw(RenderSystem& rs) {
  // Tints are set before any tree is drawn, so state changes show in this same frame.
  for (Selectable* s : Selectable::All()) {
    if (!s->Alive()) continue;
    if (Graphic* g = s->targetGraphic.Get()) g->SetTint(s->StateColor());
  }
  for (Canvas* c : RootCanvases()) DrawTree(rs, &c->transform(), nullptr);
  // Comes last, so the frame lies over all canvases and uses the rectangles just laid out.
  Selectable* f = P().focus.Get();
  if (P().focusVisible && f && Reachable(f)) DrawFocusFrame(rs, f);
}

// Only forgets: no exit, pointer-up or EndEdit is sent to the controls that were held.
void UI::Reset() { P() = PointerState{}; }

}  // namespace velmora
