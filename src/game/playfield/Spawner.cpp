/*
 * Decides what each newly dropped tile is and whether the player can still make a selection on the
 * field. Start works out how many tiles a full field holds, and TileSpawner::Fill refills towards
 * that total, with AddRandomSprite run for the tiles it creates and HasMatches asked once they are
 * in place. AddRandomSprite numbers the tiles through spawnCount, and NoMatches restarts that
 * numbering when a check fails. The searches share the buffers tiles_ and overlapHits_, so a new
 * search overwrites what the last one left there. The level must be set before Start, since the
 * field size comes from it.
 */
#include "game/playfield/Spawner.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "game/goals/RequirementCounter.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"
#include "game/playfield/Bomb.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"
#include "game/playfield/Fireworks.h"

namespace velmora {

namespace {
// Reads what the tile displays, not the type its ClickHandler holds. Without the Image child or a
// renderer on it the result is null, and HasAnyMatch leaves such a tile out of its counts.
const Sprite* ImageSprite(GameObject* tile) {
  Transform* image = tile->transform().Find("Image");
  if (!image) return nullptr;
  auto* sr = image->gameObject()->GetComponent<SpriteRenderer>();
  return sr ? sr->sprite : nullptr;
}
}  // namespace

float Spawner::FieldHeight() {
  Log::Info("Spawner::FieldHeight");
  return static_cast<float>(FieldRows());
}

int Spawner::TileCountinColumn(int column) const {
  // A column the level does not list counts as full height, so columnHeights may be shorter than
  // the field is wide.
  if (level && column >= 0 && column < static_cast<int>(level->columnHeights.size()))
    return level->columnHeights[static_cast<size_t>(column)];
  return FieldRows();
}

int Spawner::TileCountinRow(int row) const {
  if (level && row >= 0 && row < static_cast<int>(level->rowWidths.size()))
    return level->rowWidths[static_cast<size_t>(row)];
  return FieldWidth();
}

int Spawner::ComputeTotalTileCount() const {
  const int w = FieldWidth(), h = FieldRows();
  // A left-out cell shortens both its column and its row, so the sum counts it twice. In a 5 by 4
  // field with one cell out, missing is 1 + 1 = 2 and the total is 20 - 1 = 19. This holds only
  // while both lists describe the same gaps.
  int missing = 0;
  for (int c = 0; c < w; ++c) missing += h - TileCountinColumn(c);
  for (int r = 0; r < h; ++r) missing += w - TileCountinRow(r);
  return w * h - missing / 2;
}

void Spawner::Start() {
  totalTileCount = ComputeTotalTileCount();
  Log::Info("Total tile count for this level is " + std::to_string(totalTileCount));
  // A subclass that overrides Start or OnDestroy has to call the base version, as TileSpawner
  // does, or this subscription is not made or not taken back.
  EventDispatcher::LevelFinished.Subscribe(this, &Spawner::LevelFinished);
  // Room for a crowded neighbourhood up front, so the first idle hint does not allocate mid-level.
  overlapHits_.reserve(64);
}

void Spawner::OnDestroy() { EventDispatcher::LevelFinished.Unsubscribe(this, &Spawner::LevelFinished); }

void Spawner::LevelFinished(int, int, int) {
  Log::Info("SPAWNER: level finished");
  // TileSpawner's fill loop ends on this flag, and HasMatches stops searching.
  spawning = false;
}

std::vector<const Sprite*> Spawner::RequiredSprites() const {
  std::vector<const Sprite*> out;
  GameManager* gm = GameManager::Instance();
  if (!gm) return out;
  for (auto& counterRef : gm->requirementCounters) {
    RequirementCounter* counter = counterRef.Get();
    // The sprite itself may be null here; both callers cope with that.
    if (counter && counter->remaining > 0) out.push_back(counter->GetSprite());
  }
  return out;
}

void Spawner::AddRandomSprite(GameObject* tile) {
  if (!tile || !level) return;
  // Raised before the lookup, so the first tile after a reset is number 1, not 0. SpawnTile then
  // compares the same number with the fixed, frozen and chained lists, so it must go up exactly
  // once per tile.
  ++spawnCount;
  const Sprite* type = nullptr;
  // There is no break, so of two entries with the same index the later one wins.
  for (const auto& p : level->positionedTiles)
    if (p.index == spawnCount) type = p.type;

  if (!type) {
    // The roll is 0 to 99: a luck of 25 succeeds on 0 to 24, and a luck of 0 cannot succeed. If no
    // counter is waiting, type stays null and the draws below decide.
    int r = Random::Range(0, 100);
    if (luck > static_cast<float>(r)) {
      Log::Info("Lucky draw!");
      auto required = RequiredSprites();
      if (!required.empty()) {
        type = required[static_cast<size_t>(Random::Range(0, static_cast<int>(required.size())))];
        Log::Info("Lucky draw selected: " + (type ? type->name : std::string("null")));
      }
    }
  }
  // Extras roll in list order and the first hit ends the loop. With probabilities 10 and 20, the
  // second is rolled only when the first misses, so it comes up in about 18 of 100 draws.
  for (const auto& extra : level->extraTiles) {
    if (type) break;
    if (Random::Range(0, 100) < extra.probability) type = extra.type;
  }
  if (!type && !level->enabledTiles.empty())
    type = level->enabledTiles[static_cast<size_t>(Random::Range(0, static_cast<int>(level->enabledTiles.size())))];

  auto* click = tile->GetComponent<ClickHandler>();
  const std::string name = type ? type->name : std::string();
  // Behaviour hangs on the sprite's name, so renaming one of these sprites turns it into an
  // ordinary tile without any error.
  if (click) {
    if (name == "outoforder") {
      click->SetFixed(true);
      click->SetSelectable(false);
    } else if (name == "fairydust_1") {
      click->SetSelectable(true);
      tile->AddComponent("Shrink");
    } else if (name == "fireworks-up") {
      tile->AddComponent<Bomb>()->showSparks = false;
      tile->AddComponent<Fireworks>();
      click->SetSelectable(false);
    } else if (name == "bomb") {
      tile->AddComponent<Bomb>();
      click->SetSelectable(false);
    } else if (name == "rock") {
      click->SetSelectable(false);
    } else if (name == "freeze") {
      click->SetSelectable(true);
    }
  }
  if (Transform* image = tile->transform().Find("Image"))
    if (auto* sr = image->gameObject()->GetComponent<SpriteRenderer>()) sr->sprite = type;
  // The tile would read its type only in its own start, a frame later; the match check that
  // follows a fill must already see the new tiles, or every first fill reads as "no match".
  if (click) click->SetType(type);
}

bool Spawner::NoMatches() {
  Log::Info("No matches!");
  // The next tile is number 1 again, so the level's positioned, fixed, frozen and chained numbers
  // apply afresh to the tiles that refill the field.
  spawnCount = 0;
  return false;
}

bool Spawner::HasMatches() {
  // False is the caller's signal to push the field, so a finished level answers true.
  if (!spawning) return true;
  FieldQuery::TaggedTiles(tiles_);
  if (!level) return NoMatches();
  switch (level->selectionModel) {
    case SelectionModel::Neighbours:
      return HasNeighbourMatch(tiles_);
    case SelectionModel::Any:
      return HasAnyMatch(tiles_);
  }
  return NoMatches();
}

bool Spawner::HasNeighbourMatch(const std::vector<GameObject*>& tiles) {
  if (NeighbourPair(tiles).first) return true;
  return NoMatches();
}

std::pair<GameObject*, GameObject*> Spawner::FieldNeighbourPair() {
  FieldQuery::TaggedTiles(tiles_);
  return PairPreferringAsked(tiles_);
}

bool Spawner::StillAsked(const Sprite* type) {
  GameManager* gm = GameManager::Instance();
  if (!gm || !type) return false;
  for (auto& counter : gm->requirementCounters)
    if (counter && counter->remaining > 0 && counter->GetSprite() == type) return true;
  return false;
}

std::pair<GameObject*, GameObject*> Spawner::PairPreferringAsked(const std::vector<GameObject*>& tiles) {
  // Holds the first pair of a kind no longer asked for, as a fallback, while the walk goes on;
  // only an asked pair ends it early.
  std::pair<GameObject*, GameObject*> other{nullptr, nullptr};
  for (GameObject* tile : tiles) {
    auto* click = tile->GetComponent<ClickHandler>();
    if (!click || !click->isSelectable() || !click->type()) continue;
    // A tile of a kind already found elsewhere can only give another pair of that kind.
    const bool asked = StillAsked(click->type());
    if (!asked && other.first) continue;
    FieldQuery::OverlapSphere(tile->transform().Position(), matchDistance, overlapHits_);
    for (GameObject* neighbour : overlapHits_) {
      // The sphere is centred on the tile itself, so the tile can be among its own hits and must
      // not count as its partner.
      if (neighbour == tile) continue;
      auto* oc = neighbour->GetComponent<ClickHandler>();
      if (!oc || !oc->isSelectable() || oc->type() != click->type()) continue;
      if (asked) return {tile, neighbour};
      other = {tile, neighbour};
      break;
    }
  }
  return other;
}

std::pair<GameObject*, GameObject*> Spawner::NeighbourPair(const std::vector<GameObject*>& tiles) {
  for (GameObject* tile : tiles) {
    auto* click = tile->GetComponent<ClickHandler>();
    if (!click || !click->isSelectable() || !click->type()) continue;
    FieldQuery::OverlapSphere(tile->transform().Position(), matchDistance, overlapHits_);
    for (GameObject* other : overlapHits_) {
      if (other == tile) continue;
      auto* oc = other->GetComponent<ClickHandler>();
      if (oc && oc->isSelectable() && oc->type() == click->type()) return {tile, other};
    }
  }
  return {nullptr, nullptr};
}

bool Spawner::HasAnyMatch(const std::vector<GameObject*>& tiles) {
  Log::Info("Spawner CheckForNoMatches, " + std::to_string(tiles.size()) + " tiles total");
  typeCounts_.clear();
  for (GameObject* tile : tiles) {
    auto* click = tile->GetComponent<ClickHandler>();
    if (!click || !click->isSelectable()) continue;
    const Sprite* shown = ImageSprite(tile);
    if (!shown) continue;
    bool counted = false;
    for (auto& [type, count] : typeCounts_)
      if (type == shown) {
        ++count;
        counted = true;
        break;
      }
    if (!counted) typeCounts_.emplace_back(shown, 1);
  }
  // In sweep mode the field is cleared once no selectable tile shows a required sprite, even if
  // pairs remain. An empty required list has the same effect.
  if (sweep) {
    bool anyRequired = false;
    for (const Sprite* req : RequiredSprites()) {
      if (!req) continue;
      for (auto& [type, count] : typeCounts_)
        if (type == req) anyRequired = true;
    }
    if (!anyRequired) {
      Log::Info("SWEEP cleanes up");
      // Pushing can retag and raise events; work on a copy of the snapshot.
      std::vector<Ref<GameObject>> all(tiles.begin(), tiles.end());
      for (auto& t : all)
        if (GameObject* g = t.Get())
          if (auto* c = g->GetComponent<ClickHandler>()) c->Push();
      // Does not go through NoMatches, so spawnCount runs on and the numbered tiles are not dealt
      // again.
      return false;
    }
  }
  for (auto& [type, count] : typeCounts_)
    if (count >= 2) return true;
  return NoMatches();
}

}  // namespace velmora
