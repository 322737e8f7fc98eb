#include "engine/ui/UI.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIRect.h"

namespace velmora {

namespace {
struct PointerState {
  Ref<Selectable> hovered;
  Ref<Selectable> pressed;
  Ref<InputField> focused;
};
PointerState& P() {
  static PointerState p;
  return p;
}

bool IsRootCanvas(const Canvas* c) {
  if (!c->Alive() || !c->gameObject() || c->gameObject()->Destroyed() || !c->IsActiveAndEnabled()) return false;
  Transform* parent = c->transform().Parent();
  return !parent || !Canvas::Of(parent->gameObject());
}

// Root canvases in drawing order; the vector is reused so a frame allocates nothing.
const std::vector<Canvas*>& RootCanvases() {
  static std::vector<Canvas*> roots;
  roots.clear();
  for (Canvas* c : Canvas::All())
    if (IsRootCanvas(c)) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

Graphic* HitInTree(Transform* t, Vec2 p) {
  GameObject* g = t->gameObject();
  if (!g->ActiveSelf() || g->Destroyed()) return nullptr;
  const auto& kids = t->Children();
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
    if (parentRect && !g->GetComponent<Canvas>()) r->LayoutAgainst(parentRect->lastRect());
    else r->Layout();
  }
  for (auto& c : g->Components()) {
    auto* gr = dynamic_cast<Graphic*>(c.get());
    if (gr && gr->Alive() && gr->enabled()) gr->Draw(rs);
  }
  UIRect* forKids = r ? r : parentRect;
  // Children may be added while drawing (never expected, but cheap to guard).
  for (size_t i = 0; i < t->Children().size(); ++i) DrawTree(rs, t->Children()[i], forKids);
}
}  // namespace

Graphic* UI::RaycastAt(Vec2 screen) {
  const auto& roots = RootCanvases();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (Graphic* hit = HitInTree(&(*it)->transform(), screen)) return hit;
  return nullptr;
}

Selectable* UI::ControlAt(Vec2 screen) {
  Graphic* hit = RaycastAt(screen);
  if (!hit) return nullptr;
  for (Transform* t = &hit->transform(); t; t = t->Parent()) {
    for (auto& c : t->gameObject()->Components()) {
      auto* s = dynamic_cast<Selectable*>(c.get());
      if (s && s->Alive() && s->enabled()) return s->IsInteractable() ? s : nullptr;
    }
  }
  return nullptr;
}

bool UI::IsPointerOverControl(Vec2 screen) { return RaycastAt(screen) != nullptr; }

void UI::PointerMove(Vec2 screen) {
  auto& p = P();
  Selectable* now = ControlAt(screen);
  Selectable* before = p.hovered.Get();
  if (now != before) {
    p.hovered = now;
    if (before) before->HandlePointerExit(screen);
    if (now) now->HandlePointerEnter(screen);
  }
  if (Selectable* s = p.pressed.Get()) s->HandleDrag(screen);
}

void UI::PointerDown(Vec2 screen) {
  auto& p = P();
  PointerMove(screen);
  Selectable* s = ControlAt(screen);
  if (InputField* f = p.focused.Get(); f && f != s) f->EndEdit();
  p.pressed = s;
  if (s) s->HandlePointerDown(screen);
}

void UI::PointerUp(Vec2 screen) {
  auto& p = P();
  Selectable* s = p.pressed.Get();
  p.pressed.Reset();
  if (!s) return;
  s->HandlePointerUp(screen);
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

GameObject* UI::CreateElement(std::string_view name, GameObject* parent) {
  GameObject* g = GameObject::Create(name, parent);
  if (!g->GetComponent<UIRect>()) g->AddComponent<UIRect>();
  return g;
}

void UI::Draw(RenderSystem& rs) {
  for (Selectable* s : Selectable::All()) {
    if (!s->Alive()) continue;
    if (Graphic* g = s->targetGraphic.Get()) g->SetTint(s->StateColor());
  }
  for (Canvas* c : RootCanvases()) DrawTree(rs, &c->transform(), nullptr);
}

void UI::Reset() { P() = PointerState{}; }

}  // namespace velmora
