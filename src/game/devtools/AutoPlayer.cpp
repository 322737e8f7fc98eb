/*
 * Drives the level as a small state machine stepped once a frame. Idle surveys the tagged tiles,
 * then either sets off an explosive or chooses a type and fills selectList; Selecting passes that
 * list to GameManager tile by tile. After such an action the machine sits in a waiting state until
 * a ChangeStateDelayed routine brings it back, which gives the game time to react.
 */
#include "game/devtools/AutoPlayer.h"

#include <sstream>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "game/play/GameManager.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"
#include "game/playfield/Fireworks.h"

namespace velmora {

namespace {
std::string Pos(GameObject* g) {
  Vec3 p = g->transform().Position();
  std::ostringstream s;
  s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return s.str();
}

// The picture sits on a child named Image; the result is null when the child, its renderer or the
// sprite is absent.
const Sprite* ImageSprite(GameObject* tile) {
  Transform* image = tile->transform().Find("Image");
  auto* sr = image ? image->gameObject()->GetComponent<SpriteRenderer>() : nullptr;
  return sr ? sr->sprite : nullptr;
}
}  // namespace

void AutoPlayer::Start() { state = State::Idle; }

Routine AutoPlayer::ChangeStateDelayed(float wait, State newState) {
  co_await WaitForSeconds(wait);
  state = newState;
}

void AutoPlayer::Update() {
  switch (state) {
    case State::Idle: Idle(); break;
    case State::Selecting: Selecting(); break;
    // SelectWait and Explode take no step of their own; the pending ChangeStateDelayed routine
    // ends them.
    case State::SelectWait:
    case State::Collecting:
    case State::Explode: break;
  }
}

bool AutoPlayer::TryExplode() {
  // The draw excludes 100, so an explodeChance of 10 passes for 0 to 10, 11 draws in 100. Bombs
  // get a separate draw when this one fails or the field has no fireworks.
  if (Random::Range(0, 100) <= explodeChance) {
    picks_.clear();
    for (GameObject* t : tiles_)
      if (t->GetComponent<Fireworks>()) picks_.push_back(t);
    if (!picks_.empty()) {
      state = State::Explode;
      picks_[static_cast<size_t>(Random::Range(0, static_cast<int>(picks_.size())))]->GetComponent<Fireworks>()->Launch();
      StartRoutine(ChangeStateDelayed(2.5f, State::Idle));
      return true;
    }
  }
  if (Random::Range(0, 100) <= explodeChance) {
    picks_.clear();
    for (GameObject* t : tiles_)
      if (t->GetComponent<Bomb>()) picks_.push_back(t);
    if (!picks_.empty()) {
      state = State::Explode;
      picks_[static_cast<size_t>(Random::Range(0, static_cast<int>(picks_.size())))]->GetComponent<Bomb>()->Explode(0);
      StartRoutine(ChangeStateDelayed(0.5f, State::Idle));
      return true;
    }
  }
  return false;
}

void AutoPlayer::Idle() {
  FieldQuery::TaggedTiles(tiles_);
  if (tiles_.empty()) return;
  if (TryExplode()) return;

  counts_.clear();
  for (GameObject* t : tiles_) {
    auto* c = t->GetComponent<ClickHandler>();
    const Sprite* s = ImageSprite(t);
    // Chained, frozen and unselectable tiles do not count towards a pair.
    if (!c || !s || c->chains != 0 || c->isFrozen || !c->_isSelectable) continue;
    bool found = false;
    for (auto& [name, n] : counts_)
      if (*name == s->name) {
        ++n;
        found = true;
        break;
      }
    // The key points at the sprite's own name, which avoids a copy; counts_ is cleared before the
    // next survey.
    if (!found) counts_.emplace_back(&s->name, 1);
  }
  // Looks a tile up by its type's name, while the counts are kept by the name of the sprite shown;
  // 0 means no type, or no free tile showing it.
  auto countOf = [this](GameObject* t) {
    auto* c = t->GetComponent<ClickHandler>();
    if (!c || !c->type()) return 0;
    for (auto& [name, n] : counts_)
      if (*name == c->type()->name) return n;
    return 0;
  };
  // Draw until a pairable type turns up, but only when one exists: a field without any pair
  // waits for the next frame instead of drawing forever.
  bool any = false;
  for (GameObject* t : tiles_)
    if (countOf(t) >= 2) {
      any = true;
      break;
    }
  if (!any) return;
  GameObject* pick = nullptr;
  // This ends because the check above found at least one tile that qualifies.
  do {
    pick = tiles_[static_cast<size_t>(Random::Range(0, static_cast<int>(tiles_.size())))];
  } while (countOf(pick) < 2);
  selection = pick->GetComponent<ClickHandler>()->type()->name;

  // The list is worked off over later frames, in which tiles may be destroyed, hence Ref entries
  // instead of the raw pointers in tiles_.
  selectList.clear();
  for (GameObject* t : tiles_) {
    auto* c = t->GetComponent<ClickHandler>();
    if (c && c->type() && c->type()->name == selection) selectList.emplace_back(t);
  }
  state = State::Selecting;
}

void AutoPlayer::Selecting() {
  Log::Info("Selecting, list size: " + std::to_string(selectList.size()));
  GameManager* gm = GameManager::Instance();
  // If the front tile is gone, the whole attempt is dropped; Idle clears the rest of the list when
  // it next chooses a type.
  if (selectList.empty() || !selectList.front() || !gm) {
    state = State::Idle;
    return;
  }
  GameObject* first = selectList.front().Get();
  // A list of three takes two passes through this branch, 0.1 seconds apart, then one through the
  // code below, where the last tile is handed over twice.
  if (selectList.size() >= 2) {
    Log::Info("Selecting " + Pos(first));
    StartRoutine(ChangeStateDelayed(0.1f, State::Selecting));
    gm->AddToSelected(first);
    selectList.erase(selectList.begin());
    state = State::SelectWait;
    return;
  }
  Log::Info("Finally selecting " + Pos(first));
  gm->AddToSelected(first);
  StartRoutine(ChangeStateDelayed(1, State::Idle));
  // Adding a tile that is already selected collects the selection.
  if (selectList.front()) gm->AddToSelected(selectList.front().Get());
  selectList.erase(selectList.begin());
  state = State::SelectWait;
}

VELMORA_REGISTER_COMPONENT(AutoPlayer);

}  // namespace velmora
