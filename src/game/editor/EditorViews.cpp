/*
 * Lays out the level editor's panels and draws its field as a grid of buttons. VerticalStack
 * places its rows and takes on their total height; RowEnds reads such positions back so that
 * WholeRows can end a scrolled list at a whole row. SplitPanes shares its area between two panes.
 * FieldGrid works in two steps: Redraw builds the cells and shows the level in them, and Place
 * gives them position and size. Layout and Redraw act when called, whereas the rest follows size
 * changes on each Update.
 */
#include "game/editor/EditorViews.h"

#include <algorithm>
#include <string>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/editor/LevelEditor.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(VerticalStack);
VELMORA_REGISTER_COMPONENT(FieldGrid);
VELMORA_REGISTER_COMPONENT(SplitPanes);

VELMORA_REGISTER_COMPONENT(WholeRows);

namespace {
// Where each row ends, down from the top of the stack.
void RowEnds(Transform* stack, float top, std::vector<float>& out) {
  for (Transform* t : stack->Children()) {
    GameObject* g = t->gameObject();
    UIRect* r = g->GetComponent<UIRect>();
    if (!g->ActiveSelf() || !r) continue;
    // Positions run negative downwards from the top edge, so a child at -40 in a stack that starts
    // at 100 begins at 140.
    const float rowTop = top - r->anchoredPosition.y;
    if (g->GetComponent<VerticalStack>() && t->ChildCount() > 0)
      RowEnds(t, rowTop, out);
    else
      out.push_back(rowTop + r->sizeDelta.y);
  }
}
}  // namespace

void WholeRows::Update() {
  UIRect* own = GetComponent<UIRect>();
  UIRect* view = viewport.Get();
  UIRect* rows = content.Get();
  if (!own || !view || !rows) return;
  // Measured on the own rect, since the viewport is resized below and would feed its shortened
  // height into the next frame.
  const float height = own->rect().height;
  const ScrollView* scroll = view->GetComponent<ScrollView>();
  const float at = scroll ? scroll->scrollPosition() : 0;
  std::vector<float> ends;
  RowEnds(&rows->transform(), 0, ends);
  float shown = 0, top = 0;
  for (float e : ends) {
    // Keeps the lowest row end that fits: unscrolled, with height 100 and ends 40, 80 and 120,
    // shown becomes 80. The half unit absorbs rounding.
    if (e - at <= height + 0.5f) shown = std::max(shown, e - at);
    // A row taller than the view itself shows cut whatever is done.
    else if (e - top > height && top - at < height) shown = height;
    top = e;
  }
  // The full height stays when no row end fits, when there are no rows, or when the last row's end
  // is already in view.
  if (shown <= 0 || ends.empty() || ends.back() - at <= height) shown = height;
  view->SetOffsetMin({0, height - shown});
  view->SetOffsetMax({0, 0});
}

void SplitPanes::Update() {
  UIRect* own = GetComponent<UIRect>();
  UIRect* a = first.Get();
  UIRect* b = second.Get();
  if (!own || !a || !b) return;
  const Rect r = own->rect();
  // A tall area puts the first pane above the second, a wide or square one puts it on the left.
  // Each pane gives up half the gap at the shared edge.
  const bool tall = r.height > r.width;
  const Vec2 aMin = tall ? Vec2{0, 0.5f} : Vec2{0, 0}, aMax = tall ? Vec2{1, 1} : Vec2{0.5f, 1};
  const Vec2 bMin = tall ? Vec2{0, 0} : Vec2{0.5f, 0}, bMax = tall ? Vec2{1, 0.5f} : Vec2{1, 1};
  const float h = gap * 0.5f;
  a->anchorMin = aMin;
  a->anchorMax = aMax;
  a->SetOffsetMin({0, tall ? h : 0});
  a->SetOffsetMax({tall ? 0 : -h, 0});
  b->anchorMin = bMin;
  b->anchorMax = bMax;
  b->SetOffsetMin({tall ? 0 : h, 0});
  b->SetOffsetMax({0, tall ? -h : 0});
}

// Works down from the top: padding 10, gap 5 and rows of 40 and 30 land at -10 and -55 and leave y
// at -90. The height is then 90 - 5 + 10 = 95, without the gap after the last row but with the
// lower padding.
void VerticalStack::Layout() {
  float y = -padding;
  for (Transform* t : transform().Children()) {
    GameObject* g = t->gameObject();
    if (!g->ActiveSelf()) continue;
    UIRect* r = g->GetComponent<UIRect>();
    if (!r) continue;
    // The inner stack goes first, because its Layout sets the sizeDelta.y used below.
    if (auto* inner = g->GetComponent<VerticalStack>()) inner->Layout();
    r->anchorMin.y = r->anchorMax.y = 1;
    r->pivot.y = 1;
    r->anchoredPosition.y = y;
    y -= r->sizeDelta.y + gap;
  }
  if (UIRect* own = GetComponent<UIRect>()) own->sizeDelta.y = -y - gap + padding;
}

namespace {
const Color kSlot{0.2f, 0.24f, 0.42f, 1};
const Color kGap{0.1f, 0.11f, 0.18f, 0.6f};

Image* Layer(const char* name, GameObject* cell) {
  GameObject* g = UI::CreateElement(name, cell);
  g->GetComponent<UIRect>()->Stretch();
  Image* img = g->AddComponent<Image>();
  img->raycastTarget = false;
  img->preserveAspect = true;
  return img;
}
}  // namespace

GameObject* FieldGrid::Cell(int c, int r) const {
  if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return nullptr;
  // Cells are stored column by column, the order in which Redraw creates them: with 8 rows, column
  // 2, row 3 is at 19.
  return cells_[static_cast<size_t>(c * rows_ + r)].Get();
}

void FieldGrid::Redraw() {
  LevelEditor* ed = editor.Get();
  if (!ed) return;
  const Level& l = ed->edit.level();
  if (l.fieldSize.x != columns_ || l.fieldSize.y != rows_) {
    for (auto& c : cells_)
      if (GameObject* g = c.Get()) Destroy(g);
    cells_.clear();
    columns_ = std::clamp(l.fieldSize.x, 0, Level::maxFieldColumns);
    rows_ = std::clamp(l.fieldSize.y, 0, Level::maxFieldRows);
    for (int c = 0; c < columns_; ++c)
      for (int r = 0; r < rows_; ++r) {
        GameObject* cell = UI::CreateElement("Cell" + std::to_string(c) + "_" + std::to_string(r), gameObject());
        UIRect* rect = cell->GetComponent<UIRect>();
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        cell->AddComponent<Image>();
        Button* b = cell->AddComponent<Button>();
        Ref<FieldGrid> self = this;
        b->onClick.Subscribe(this, [self, c, r] {
          if (self && self->onCell) self->onCell(c, r);
        });
        Layer("Tile", cell);
        Layer("Mark", cell);
        GameObject* number = UI::CreateElement("Number", cell);
        UIRect* nr = number->GetComponent<UIRect>();
        nr->anchorMin = {0.04f, 0.02f};
        nr->anchorMax = {0.96f, 0.45f};
        nr->sizeDelta = {0, 0};
        Text* t = number->AddComponent<Text>();
        t->alignment = TextAnchor::LowerRight;
        t->wrap = false;
        cells_.emplace_back(cell);
      }
    // Makes Place run again for the new cells even when the area kept its size.
    placedIn_ = {};
  }
  for (int c = 0; c < columns_; ++c)
    for (int r = 0; r < rows_; ++r) {
      GameObject* cell = Cell(c, r);
      if (!cell) continue;
      const int n = LevelEdit::SpawnNumberAt(l, c, r);
      cell->GetComponent<Image>()->color = n ? kSlot : kGap;
      const Sprite* placed = n ? LevelEdit::PlacedTile(l, n) : nullptr;
      Image* tile = cell->transform().Find("Tile")->gameObject()->GetComponent<Image>();
      tile->sprite = placed;
      tile->color = placed ? Color::White() : Color{1, 1, 1, 0};
      const char* mark = nullptr;
      const int chains = n ? LevelEdit::Chains(l, n) : 0;
      // One mark per cell: lock goes before frozen, frozen before chains, and three or more chains
      // look the same.
      if (n && std::count(l.fixedTileIndices.begin(), l.fixedTileIndices.end(), n)) mark = "lock";
      else if (n && std::count(l.frozenTileIndices.begin(), l.frozenTileIndices.end(), n)) mark = "frozen-overlay";
      else if (chains > 0) mark = chains == 1 ? "chains-1" : chains == 2 ? "chains-2" : "chains-3";
      Image* m = cell->transform().Find("Mark")->gameObject()->GetComponent<Image>();
      m->sprite = mark ? Assets::GetSprite(mark) : nullptr;
      m->color = mark ? Color::White() : Color{1, 1, 1, 0};
      // The fill order: each cell shows its spawn number.
      Text* t = cell->transform().Find("Number")->gameObject()->GetComponent<Text>();
      t->text = n ? std::to_string(n) : "";
    }
}

void FieldGrid::Place() {
  UIRect* own = GetComponent<UIRect>();
  if (!own || columns_ == 0 || rows_ == 0) return;
  const Rect area = own->rect();
  if (area.width == placedIn_.width && area.height == placedIn_.height) return;
  placedIn_ = area;
  // Square cells, centred: 600 by 400 with 10 columns and 8 rows gives min(60, 50) = 50, left 50
  // and bottom 0.
  const float s = std::min(area.width / static_cast<float>(columns_), area.height / static_cast<float>(rows_));
  const float left = (area.width - s * static_cast<float>(columns_)) * 0.5f;
  const float bottom = (area.height - s * static_cast<float>(rows_)) * 0.5f;
  // Numbers too small to read are left out rather than drawn as a smudge.
  const int fontSize = std::max(26, static_cast<int>(s * 0.26f));
  // At the minimum font of 26 the limit is 59.8, so cells of 50 hide their numbers. A font above
  // the minimum passes, needing only about 0.6 of s.
  const bool numbers = s >= 2.3f * static_cast<float>(fontSize);
  for (int c = 0; c < columns_; ++c)
    for (int r = 0; r < rows_; ++r) {
      GameObject* cell = Cell(c, r);
      if (!cell) continue;
      UIRect* rect = cell->GetComponent<UIRect>();
      rect->anchoredPosition = {left + s * static_cast<float>(c) + 1, bottom + s * static_cast<float>(r) + 1};
      rect->sizeDelta = {s - 2, s - 2};
      Text* t = cell->transform().Find("Number")->gameObject()->GetComponent<Text>();
      t->fontSize = fontSize;
      t->gameObject()->SetActive(numbers);
    }
}

void FieldGrid::Update() { Place(); }

}  // namespace velmora
