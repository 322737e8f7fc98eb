/*
 * Redraws the current slide every frame from the game manager's selectedTiles: a ring for each
 * stone and a bar between neighbours in the list. Rings and bars come from two pools that only
 * grow; LateUpdate fills them from the front and hides the rest. A refused slide arrives as an
 * event carrying positions, which are kept and drawn with the same rings for a short time.
 */
#include "game/playfield/SelectionView.h"

#include <cmath>
#include <string>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/dialogs/Motion.h"
#include "game/play/GameManager.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(SelectionView);

namespace {
// Behind the stones (they stand at z = 0, the camera looks along +z), so a bar shows only in
// the gap between two stones and a ring as a halo round each.
constexpr float kBehind = 0.3f;
}  // namespace

void SelectionView::Start() {
  GameObject* g = GameObject::Create("SelectionCount", gameObject());
  auto* label = g->AddComponent<TextLabel>();
  label->characterSize = 0.6f;
  label->fontSize = 96;
  label->sortingOrder = 30;
  label->color = tint;
  label->SetEnabled(false);
  count_ = label;
  GameManager::SlideRefused.Subscribe(this, [this](const std::vector<Vec3>& at) {
    // Positions are copied rather than stones, so the rings can still be drawn after the stones
    // have moved or gone.
    refused_ = at;
    refusedAt_ = Time::unscaledTime;
  });
}

void SelectionView::OnDestroy() { GameManager::SlideRefused.Unsubscribe(this); }

// Creates pieces up to index i when the pool is too short; otherwise it hands back an existing
// one, which still has its last place, size and colour.
SpriteRenderer* SelectionView::Piece(std::vector<Ref<SpriteRenderer>>& pool, size_t i, const char* sprite) {
  while (pool.size() <= i) {
    GameObject* g = GameObject::Create(sprite, gameObject());
    auto* sr = g->AddComponent<SpriteRenderer>();
    sr->sprite = Assets::GetSprite(sprite);
    sr->color = tint;
    sr->sortingOrder = -1;
    pool.emplace_back(sr);
  }
  return pool[i].Get();
}

void SelectionView::LateUpdate() {
  GameManager* gm = GameManager::Instance();
  size_t n = 0, links = 0;
  Vec3 last{};
  if (gm) {
    for (const auto& ref : gm->selectedTiles) {
      GameObject* tile = ref.Get();
      // A stone that has gone is skipped without touching last, so the bar then joins the stones
      // on either side of it.
      if (!tile || tile->Destroyed()) continue;
      const Vec3 p = tile->transform().Position();
      if (SpriteRenderer* ring = Piece(rings_, n, "selection-ring")) {
        ring->transform().SetPosition(p + Vec3{0, 0, kBehind});
        ring->color = tint;
        ring->size = {ringSize, ringSize};
        ring->SetEnabled(true);
      }
      if (n > 0) {
        const Vec3 d = p - last;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (SpriteRenderer* link = Piece(links_, links, "selection-link")) {
          // The bar is centred between the stones and stretched to their distance: from (1, 1) to
          // (2, 2) it sits at (1.5, 1.5), 1.41 long, turned 45 degrees.
          link->transform().SetPosition((p + last) * 0.5f + Vec3{0, 0, kBehind});
          link->transform().SetEulerAngles({0, 0, std::atan2(d.y, d.x) * Mathf::Rad2Deg});
          link->size = {length, linkWidth};
          link->SetEnabled(true);
        }
        ++links;
      }
      last = p;
      ++n;
    }
  }
  // The refused slide, shaking sideways and fading, while nothing new is selected.
  refusedShown_ = 0;
  const float age = static_cast<float>(Time::unscaledTime - refusedAt_);
  // A negative refusedAt_ shows nothing, and a new selection takes over at once, even if the fade
  // is not finished.
  if (n == 0 && refusedAt_ >= 0 && age < refusedSeconds) {
    // 70 radians a second is about 11 swings a second; the width starts at 0.09 and shrinks to
    // nothing, scaled by Motion::Share().
    const float shake = 0.09f * Motion::Share() * std::sin(age * 70.0f) * (1 - age / refusedSeconds);
    for (const Vec3& p : refused_) {
      SpriteRenderer* ring = Piece(rings_, n, "selection-ring");
      ring->transform().SetPosition(p + Vec3{shake, 0, kBehind});
      ring->size = {ringSize, ringSize};
      // These rings are shared with the selection, which is why its loop sets tint again on every
      // ring it uses.
      ring->color = Color{1.0f, 0.3f, 0.25f, 0.95f * (1 - age / refusedSeconds)};
      ring->SetEnabled(true);
      // Counted in n as well, so the loop below does not hide them; ringsShown_ takes them out
      // again.
      ++n;
      ++refusedShown_;
    }
  }
  // Pieces left from a longer slide are only switched off: after five stones, a slide of two hides
  // rings 2 to 4.
  for (size_t i = n; i < rings_.size(); ++i)
    if (SpriteRenderer* r = rings_[i].Get()) r->SetEnabled(false);
  for (size_t i = links; i < links_.size(); ++i)
    if (SpriteRenderer* l = links_[i].Get()) l->SetEnabled(false);
  ringsShown_ = static_cast<int>(n) - refusedShown_;
  linksShown_ = static_cast<int>(links);
  if (TextLabel* label = count_.Get()) {
    // One stone is not a slide yet: the count shows from two.
    const bool show = n >= 2;
    label->SetEnabled(show);
    if (show) {
      // Written only when it changes: a held slide costs nothing a frame.
      if (n != shownCount_) label->text = std::to_string(n);
      shownCount_ = n;
      label->transform().SetPosition(last + Vec3{0.5f, 0.55f, -0.6f});
    } else {
      label->text.clear();
      // Reset along with the text; otherwise a new slide of the same length would find its count
      // unchanged and leave the label empty.
      shownCount_ = 0;
    }
  }
}

}  // namespace velmora
