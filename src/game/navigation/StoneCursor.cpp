#include "game/navigation/StoneCursor.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UI.h"
#include "game/navigation/LevelSet.h"
#include "game/navigation/LevelStone.h"
#include "game/playfield/TileCursor.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(StoneCursor);

// Not the selection lock itself: it also drops for a frame when a closed dialog's late lock
// runs, and a key then would jump to the overlay.
bool StoneCursor::Active() const {
  LevelSet* set = map.Get();
  return set && !set->Covered();
}

void StoneCursor::Show(bool on) {
  shown_ = on;
  if (SpriteRenderer* f = frame.Get()) f->SetEnabled(on);
}

// On the marked stone, else the chapter's first.
void StoneCursor::Place() {
  stone_.Reset();
  for (auto& s : map->levelStones)
    if (s && (!stone_ || s->Marked())) stone_ = s.Get();
}

void StoneCursor::Update() {
  const bool active = Active();
  if (active != navigating_) {
    navigating_ = active;
    UI::SetWorldNavigation(active);
  }
  // A chapter paged away takes its stones with it.
  LevelSet* set = map.Get();
  if (stone_ && (!set || std::none_of(set->levelStones.begin(), set->levelStones.end(),
                                      [&](const Ref<LevelStone>& s) { return s.Get() == stone_.Get(); }))) {
    stone_.Reset();
    Show(false);
  }
  if (!active) return;

  const Vec2 pointer = Input::pointerPosition();
  if (shown_ && (Input::GetPointerDown() || (pointer_.x >= 0 && (pointer.x != pointer_.x || pointer.y != pointer_.y))))
    Show(false);
  pointer_ = pointer;

  static constexpr std::pair<Key, TileCursor::Direction> arrows[] = {{Key::Left, TileCursor::Direction::Left},
                                                                     {Key::Right, TileCursor::Direction::Right},
                                                                     {Key::Up, TileCursor::Direction::Up},
                                                                     {Key::Down, TileCursor::Direction::Down}};
  const bool press = Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space);
  bool moved = false, used = press;
  for (auto [key, d] : arrows) {
    if (!Input::GetKeyRepeat(key)) continue;
    used = true;
    // The first key only shows where the frame is.
    if (!shown_ || !stone_) continue;
    stones_.clear();
    for (auto& s : set->levelStones)
      if (s) stones_.push_back(s->gameObject());
    if (GameObject* next = TileCursor::NextTile(stones_, stone_->transform().Position(), d, stone_->gameObject())) {
      stone_ = next->GetComponent<LevelStone>();
      moved = true;
    }
  }
  if (!used) return;
  // A dialog the stone opens takes the focus where the keys are in use.
  UI::SetFocusVisible(true);
  if (!shown_ || !stone_) {
    if (!stone_) Place();
    if (!stone_) return;
    Show(true);
    set->Reveal(stone_.Get());
    return;
  }
  if (moved) set->Reveal(stone_.Get());
  if (press) stone_->Press();
}

void StoneCursor::LateUpdate() {
  SpriteRenderer* f = frame.Get();
  if (!f || !stone_) return;
  // Round all the player reads of the stone, its name and coins too, not across them.
  const Rect box = map ? map->stoneBox : Rect{};
  const Vec3 middle{box.x + box.width * 0.5f, box.y + box.height * 0.5f, frameDepth};
  f->transform().SetPosition(stone_->transform().Position() + middle);
}

void StoneCursor::OnDestroy() {
  if (navigating_) UI::SetWorldNavigation(false);
}

}  // namespace velmora
