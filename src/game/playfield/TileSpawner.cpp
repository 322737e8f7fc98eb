#include "game/playfield/TileSpawner.h"

#include <algorithm>
#include <cmath>

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/physics/RigidBody.h"
#include "game/play/EventDispatcher.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(TileSpawner);

void TileSpawner::Start() {
  Spawner::Start();
  StartRoutine(FillRoutine());
  EventDispatcher::FireworksLaunched.Subscribe(this, &TileSpawner::BlockSpawn);
  if (!level) {
    Log::Warning("LEVEL is NULL!");
    return;
  }
  spawnTopY = static_cast<float>(FieldRows() + 4);
}

void TileSpawner::OnDestroy() {
  Spawner::OnDestroy();
  EventDispatcher::FireworksLaunched.Unsubscribe(this, &TileSpawner::BlockSpawn);
}

void TileSpawner::BlockSpawn(GameObject* rocket) { spawnBlockers.emplace_back(rocket); }

float TileSpawner::ManhattanDistance(Vec3 a, Vec3 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y); }

Routine TileSpawner::FillRoutine() {
  for (;;) {
    co_await WaitForSeconds(fillInterval);
    if (moving) {
      moving = TilesAreMoving();
      if (!moving) {
        Log::Info("Emitting MOVEMENTSTOPPED");
        EventDispatcher::EmitMovementStopped();
      }
    }
    if (level && level->removeMatches && !moving) CheckMatches();
    Fill();
    if (!spawning) {
      Log::Info("FillChecker finishes");
      co_return;
    }
  }
}

bool TileSpawner::TilesAreMoving() {
  FieldQuery::TaggedTiles(snapshot_);
  for (GameObject* tile : snapshot_) {
    if (tile->transform().Position().y >= spawnTopY) return true;
    RigidBody* body = tile->GetComponent<RigidBody>();
    if (body && body->constraints != RigidBody::None && body->velocity().SqrLength() > lowSpeed) return true;
  }
  Log::Info("Tiles are not moving");
  return false;
}

void TileSpawner::CheckMatches() {
  FieldQuery::TaggedTiles(snapshot_);
  pairs_.clear();
  // Partners lie less than pairDistance apart along each axis, so in the same or a neighbouring
  // cell of a grid a little coarser (float rounding stays inside). Sorted by cell, column
  // first, a column's three cells around a tile are one run, and the runs only move forward
  // as the walk does: each tile is looked at a few times, whatever the size of the field.
  constexpr float pairDistance = 1.1f;
  constexpr double cellSize = 1.125;
  // Clamping only merges far-off cells: the distance test still decides.
  auto cell = [](float v) {
    return static_cast<std::uint64_t>(std::clamp(std::floor(v / cellSize), -1e9, 1e9) + 2e9);
  };
  auto key = [](std::uint64_t x, std::uint64_t y) { return x << 32 | y; };
  inOrder_.clear();
  byCell_.clear();
  for (GameObject* tile : snapshot_) {
    Vec3 p = tile->transform().Position();
    auto* click = tile->GetComponent<ClickHandler>();
    // A tile off at infinity is no tile's partner: its distances are never finite.
    if (!click || !std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    byCell_.push_back({key(cell(p.x), cell(p.y)), static_cast<std::uint32_t>(inOrder_.size())});
    inOrder_.push_back({click, click->type(), p});
  }
  std::sort(byCell_.begin(), byCell_.end(), [](const CellKey& l, const CellKey& r) { return l.key < r.key; });
  found_.clear();
  size_t from[3] = {0, 0, 0};  // where the run of each column starts, for columns x-1, x, x+1
  for (const CellKey& a : byCell_) {
    const Cell& ta = inOrder_[a.slot];
    for (int lane = 0; lane < 3; ++lane) {
      const std::uint64_t first = a.key + (std::uint64_t(lane) << 32) - (std::uint64_t(1) << 32) - 1, last = first + 2;
      size_t& i = from[lane];
      while (i < byCell_.size() && byCell_[i].key < first) ++i;
      for (size_t j = i; j < byCell_.size() && byCell_[j].key <= last; ++j) {
        const std::uint32_t b = byCell_[j].slot;
        if (b > a.slot && inOrder_[b].type == ta.type && ManhattanDistance(ta.position, inOrder_[b].position) < pairDistance)
          found_.push_back(std::uint64_t(a.slot) << 32 | b);
      }
    }
  }
  // In the order a walk over every pair meets them: by the first tile, then the second.
  std::sort(found_.begin(), found_.end());
  for (std::uint64_t pair : found_) {
    pairs_.emplace_back(inOrder_[pair >> 32].click);
    pairs_.emplace_back(inOrder_[pair & 0xffffffffu].click);
  }
  // Pushed after the scan: a push untags the tile, and the pairs are those of the field as it was.
  for (auto& c : pairs_)
    if (ClickHandler* h = c.Get()) h->Push();
}

bool TileSpawner::OutOfPlayfield(Vec3 p) const {
  return p.x < 0 || p.y < 0 || p.x > spawnXSpacing * static_cast<float>(FieldWidth()) ||
         p.y > static_cast<float>(FieldRows());
}

void TileSpawner::Fill() {
  if (!spawning || !level) return;
  while (!spawnBlockers.empty()) {
    GameObject* blocker = spawnBlockers.front().Get();
    if (!blocker) {
      Log::Info("spawnblocker NULL, removing");
      spawnBlockers.erase(spawnBlockers.begin());
    } else if (OutOfPlayfield(blocker->transform().Position())) {
      spawnBlockers.erase(spawnBlockers.begin());
    } else {
      Log::Info("spawnblocker not null, returning");
      return;
    }
  }

  FieldQuery::TaggedTiles(snapshot_);
  if (static_cast<int>(snapshot_.size()) >= totalTileCount) return;

  const int w = FieldWidth(), h = FieldRows();
  columnCounts_.assign(static_cast<size_t>(w), 0);
  fixedTiles_.clear();
  for (GameObject* tile : snapshot_) {
    float x = tile->transform().Position().x;
    if (x < 0 || x >= static_cast<float>(w)) continue;
    ++columnCounts_[static_cast<size_t>(static_cast<int>(x))];
    if (auto* c = tile->GetComponent<ClickHandler>(); c && c->isFixed) fixedTiles_.push_back(tile);
  }
  for (GameObject* fixed : fixedTiles_) {
    Vec3 fp = fixed->transform().Position();
    int c = static_cast<int>(fp.x);
    int above = 0;
    for (GameObject* tile : snapshot_) {
      Vec3 p = tile->transform().Position();
      if (p.x >= 0 && static_cast<int>(p.x) == c && p.y > fp.y) ++above;
    }
    columnCounts_[static_cast<size_t>(c)] = static_cast<int>(fp.y) + 1 + above + (h - TileCountinColumn(c));
  }

  for (int c = 0; c < w; ++c)
    for (int i = 0; i < TileCountinColumn(c) - columnCounts_[static_cast<size_t>(c)]; ++i) SpawnTile(c, i);

  if (!HasMatches()) {
    // The tiles just spawned are not in the snapshot: only the old field is pushed.
    oldField_.assign(snapshot_.begin(), snapshot_.end());
    for (auto& t : oldField_)
      if (GameObject* g = t.Get())
        if (auto* c = g->GetComponent<ClickHandler>()) c->Push();
  }
}

GameObject* TileSpawner::SpawnTile(int x, int y) {
  moving = true;
  if (tileTemplates.empty()) return nullptr;
  const std::string& tmpl = tileTemplates[static_cast<size_t>(Random::Range(0, static_cast<int>(tileTemplates.size())))];
  Vec3 point{spawnXSpacing * static_cast<float>(x) + 0.01f, spawnTopY + spawnYSpacing * static_cast<float>(y), 0};
  for (;;) {
    FieldQuery::OverlapSphere(point, 0.51f, hits_);
    if (hits_.empty()) break;
    point.y += 0.1f;
  }
  Log::Info(LogText() << "Spawn pos: " << point << " index: " << x << ':' << y);
  GameObject* tile = Assets::Instantiate(tmpl);
  if (!tile) return nullptr;
  tile->transform().SetPosition(point);
  AddRandomSprite(tile);
  if (auto* click = tile->GetComponent<ClickHandler>()) {
    const auto& fixedIdx = level->fixedTileIndices;
    const auto& frozenIdx = level->frozenTileIndices;
    const auto& chainedIdx = level->chainedTileIndices;
    if (std::find(fixedIdx.begin(), fixedIdx.end(), spawnCount) != fixedIdx.end()) click->SetFixed(true);
    if (std::find(frozenIdx.begin(), frozenIdx.end(), spawnCount) != frozenIdx.end()) click->SetFrozen(true);
    int chainCount = static_cast<int>(std::count(chainedIdx.begin(), chainedIdx.end(), spawnCount));
    if (chainCount > 0) click->SetChains(chainCount);
  }
  return tile;
}

}  // namespace velmora
