#include "BenchSupport.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "content/LevelScenes.h"
#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/play/EventDispatcher.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"
#include "game/playfield/TileSpawner.h"

namespace {
std::atomic<std::uint64_t> gAllocations{0};

void* Counted(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* BulletAlloc(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n);
}
void BulletFree(void* p) { std::free(p); }

// Before main: Bullet's first allocation comes with the first physics system.
[[maybe_unused]] const bool gBulletCounted = [] {
  btAlignedAllocSetCustom(BulletAlloc, BulletFree);
  return true;
}();
}  // namespace

void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace velmora::bench {

std::uint64_t Allocations() { return gAllocations.load(std::memory_order_relaxed); }

void FreshWorld(unsigned seed) {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / "velmora-bench";
    std::filesystem::create_directories(d);
    return d.string();
  }();
  Log::SetStderr(false);
  EventDispatcher::ClearAll();
  App::InitForTests(dir);
  Random::Seed(seed);
}

FieldSize SizeFor(int tiles) {
  // Columns as tall as the game's; larger fields are wider. (Bullet's solver cannot hold a
  // stack of forty boxes still: such a field never rests, in the engine or out of it.)
  switch (tiles) {
    case 63: return {7, 9};
    case 200: return {20, 10};
    case 800: return {80, 10};
    default: return {300, 10};
  }
}

TileSpawner* LevelScene(FieldSize size, bool removeMatches) {
  Level level;
  level.index = 0;
  level.levelName = "Bench";
  level.timeSeconds = 100000;
  level.fallingDiamondChancePercent = 0;
  level.fieldSize = {size.columns, size.rows};
  level.removeMatches = removeMatches;
  for (const char* n : {"gem-red", "gem-blue", "gem-green", "gem-yellow"}) level.enabledTiles.push_back(Assets::GetSprite(n));
  level.requirementList.push_back({Assets::GetSprite("gem-red"), 1000000});
  Prefs::SetString("currentlevel", level.ToJsonString());
  Prefs::SetInt("currentlevelindex", 0);
  if (!SceneManager::LoadSceneImmediate("GamePlay")) return nullptr;
  // The floor as wide as the field, and nothing else changed.
  GameObject* floor = GameObject::Find("Floor");
  const float width = 1.05f * static_cast<float>(size.columns) + 4;
  floor->transform().SetPosition({width * 0.5f - 2, floor->transform().Position().y, 0});
  floor->GetComponent<BoxCollider>()->size.x = width;
  GameObject* root = GameObject::Find("GameManager");
  return root ? root->GetComponent<TileSpawner>() : nullptr;
}

bool Settle(TileSpawner* spawner, int frameLimit) {
  std::vector<GameObject*> tiles;
  auto resting = [&] {
    FieldQuery::TaggedTiles(tiles);
    if (spawner->totalTileCount <= 0 || static_cast<int>(tiles.size()) < spawner->totalTileCount) return false;
    for (GameObject* t : tiles)
      if (RigidBody* rb = t->GetComponent<RigidBody>(); rb && !rb->IsSleeping()) return false;
    return true;
  };
  for (int f = 0; f < frameLimit; ++f) {
    World::Get().Frame(kFrame);
    if (resting()) return true;
  }
  return false;
}

TileSpawner* SettledField(FieldSize size, bool removeMatches) {
  FreshWorld();
  TileSpawner* spawner = LevelScene(size, removeMatches);
  return spawner && Settle(spawner) ? spawner : nullptr;
}

std::vector<GameObject*> Tiles() {
  std::vector<GameObject*> out;
  FieldQuery::TaggedTiles(out);
  return out;
}

void ColourWithoutMatches() {
  const char* colours[] = {"gem-red", "gem-blue", "gem-green", "gem-yellow"};
  for (GameObject* t : Tiles()) {
    Vec3 p = t->transform().Position();
    const int c = static_cast<int>(std::lround(p.x / 1.05f)), r = static_cast<int>(std::floor(p.y));
    const Sprite* s = Assets::GetSprite(colours[(c % 2) * 2 + (r % 2)]);
    t->transform().Find("Image")->gameObject()->GetComponent<SpriteRenderer>()->sprite = s;
    t->GetComponent<ClickHandler>()->SetType(s);
  }
}

}  // namespace velmora::bench
