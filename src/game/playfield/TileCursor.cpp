/*
 * Turns key presses into the tile callbacks that GameManager holds for click, slide and release.
 * Update handles pausing and pointer movement first, then press, moves and release in that order,
 * and last looks for a new tile if the old one is gone. LateUpdate brings at_ and the frame to the
 * tile's current position. Because at_ outlives tile_, moves and presses still have a place to
 * start from after the tile has left.
 */
#include "game/playfield/TileCursor.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UI.h"
#include "game/play/GameManager.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(TileCursor);

namespace {

Vec3 Way(TileCursor::Direction d) {
  switch (d) {
    case TileCursor::Direction::Left: return {-1, 0, 0};
    case TileCursor::Direction::Right: return {1, 0, 0};
    case TileCursor::Direction::Up: return {0, 1, 0};
    case TileCursor::Direction::Down: return {0, -1, 0};
  }
  return {};
}

// Being alive is not enough: a pushed tile loses its tag while its object may still exist.
bool OnField(const GameObject* g) { return g && !g->Destroyed() && g->ActiveInHierarchy() && g->CompareTag(FieldQuery::tileTag); }

// Come to rest: a tile falling past the frame's place is not taken for the one that lands there.
bool Resting(GameObject* g) {
  // The limit is a speed of 0.5, compared squared. A tile without a handler or a body counts as
  // resting.
  auto* c = g->GetComponent<ClickHandler>();
  RigidBody* rb = c ? c->rb.Get() : nullptr;
  return !rb || rb->velocity().SqrLength() < 0.25f;
}

}  // namespace

// Distance across the way counts double. Going right from (2, 2), a tile at (3, 2.1) scores 1 +
// 0.2 = 1.2 and beats one at (4, 2) with 2. Tiles less than 0.3 ahead, or behind, are left out.
GameObject* TileCursor::NextTile(const std::vector<GameObject*>& tiles, Vec3 from, Direction d, const GameObject* skip) {
  const Vec3 way = Way(d);
  GameObject* best = nullptr;
  float bestScore = 1e30f;
  for (GameObject* g : tiles) {
    if (g == skip) continue;
    const Vec3 delta = g->transform().Position() - from;
    const float along = delta.x * way.x + delta.y * way.y;
    const float across = std::fabs(delta.x * way.y - delta.y * way.x);
    if (along < 0.3f || across > along) continue;
    const float score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = g;
    }
  }
  return best;
}

// Refills tiles_, so it must not be called while walking that list. Null when the field is empty.
GameObject* TileCursor::NearestTo(Vec3 p) {
  FieldQuery::TaggedTiles(tiles_);
  GameObject* best = nullptr;
  float bestD = 1e30f;
  for (GameObject* g : tiles_) {
    const float d = (g->transform().Position() - p).SqrLength();
    if (d < bestD) {
      bestD = d;
      best = g;
    }
  }
  return best;
}

void TileCursor::Show(bool on) {
  shown_ = on;
  if (SpriteRenderer* f = frame.Get()) f->SetEnabled(on);
}

void TileCursor::Move(Direction d) {
  FieldQuery::TaggedTiles(tiles_);
  if (!placed_) {
    // The first arrow shows the frame in the middle of the field rather than moving it.
    Vec3 sum{0, 0, 0};
    for (GameObject* g : tiles_) sum = sum + g->transform().Position();
    // Must come before the division by the tile count; it also means NearestTo has a tile to
    // return.
    if (tiles_.empty()) return;
    tile_ = NearestTo(sum * (1.0f / static_cast<float>(tiles_.size())));
    at_ = tile_->transform().Position();
    placed_ = true;
    return;
  }
  GameObject* next = NextTile(tiles_, at_, d, tile_.Get());
  if (!next) return;
  tile_ = next;
  at_ = next->transform().Position();
  GameManager* gm = GameManager::Instance();
  // Without a held press only the frame moves and the selection stays as it is.
  if (held_ && gm && gm->TileSelectionSlide) gm->TileSelectionSlide(next);
}

// If the tile is gone, the nearest one within 0.75 of the frame's place stands in. Before the
// first placement at_ is just the origin, so the distance is not tested. When nothing qualifies,
// held_ stays false and no release follows.
void TileCursor::Press() {
  if (!OnField(tile_.Get())) {
    GameObject* g = NearestTo(at_);
    if (!g || (placed_ && (g->transform().Position() - at_).SqrLength() > 0.75f * 0.75f)) return;
    tile_ = g;
    at_ = g->transform().Position();
    placed_ = true;
  }
  held_ = true;
  GameManager* gm = GameManager::Instance();
  if (gm && gm->TileSelectionClick) gm->TileSelectionClick(tile_.Get());
}

void TileCursor::Release() {
  held_ = false;
  GameManager* gm = GameManager::Instance();
  GameObject* g = tile_.Get();
  // If the tile left while the key was down there is nothing to release on, so the selection is
  // dropped instead of being left open.
  if (gm && gm->TileSelectionRelease && OnField(g)) gm->TileSelectionRelease(g);
  else if (gm) gm->DeselectAll();
}

void TileCursor::Update() {
  const bool active = GameManager::PlayingNow();
  // World navigation is switched only when the state changes, and OnDestroy switches it off if it
  // is still on.
  if (active != navigating_) {
    navigating_ = active;
    UI::SetWorldNavigation(active);
  }
  if (!active) {
    // Paused or finished with the button down: the press is dropped, as a pointer leaving is.
    if (held_) {
      held_ = false;
      if (GameManager* gm = GameManager::Instance()) gm->DeselectAll();
    }
    if (shown_) Show(false);
    return;
  }

  const Vec2 pointer = Input::pointerPosition();
  // pointer_ starts at -1, so the first frame has no earlier position and does not count as
  // movement.
  if (Input::GetPointerDown() || (pointer_.x >= 0 && (pointer.x != pointer_.x || pointer.y != pointer_.y))) {
    if (shown_) Show(false);
  }
  pointer_ = pointer;

  const bool pressed = Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space);
  bool used = pressed;
  // Return and Space act as one button: pressing the second while the first is held does not press
  // again, and the release below waits until both are up.
  if (pressed && !held_) Press();
  static constexpr std::pair<Key, Direction> arrows[] = {
      {Key::Left, Direction::Left}, {Key::Right, Direction::Right}, {Key::Up, Direction::Up}, {Key::Down, Direction::Down}};
  for (auto [key, d] : arrows)
    if (Input::GetKeyRepeat(key)) {
      Move(d);
      used = true;
    }
  // Runs after the arrows, so a slide made in this same frame still counts before the release.
  if (held_ && !Input::GetKey(Key::Return) && !Input::GetKey(Key::Space)) Release();

  // A collected tile leaves the frame where it was until a tile comes to rest there.
  if (placed_ && !OnField(tile_.Get())) {
    tile_.Reset();
    // The reach of 0.3 is tighter than in Press, so a tile merely next to the empty place is not
    // picked up.
    if (GameObject* g = NearestTo(at_); g && (g->transform().Position() - at_).SqrLength() < 0.3f * 0.3f && Resting(g)) tile_ = g;
  }
  if (used && placed_ && !shown_) Show(true);
}

void TileCursor::LateUpdate() {
  if (GameObject* g = tile_.Get(); g && OnField(g)) at_ = g->transform().Position();
  if (SpriteRenderer* f = frame.Get()) f->transform().SetPosition(at_ + Vec3{0, 0, frameDepth});
}

void TileCursor::OnDestroy() {
  if (navigating_) UI::SetWorldNavigation(false);
}

}  // namespace velmora
