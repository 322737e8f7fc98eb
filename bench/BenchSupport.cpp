/*
 * Replaces the process's operator new and delete so that each allocation passes through one
 * counter, and builds the settled tile fields the benchmarks time. While recording is on, the same
 * path also files the allocation under its call stack in a fixed table, which an exit handler
 * turns into a readable report. Fields are built in order: a fresh engine, then the level scene,
 * then frames until the tiles sleep. The counter and the table are process-wide, so callers
 * measure by the difference between two readings.
 */
#include "BenchSupport.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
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
#include "game/play/GameManager.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"
#include "game/playfield/TileSpawner.h"

namespace {
std::atomic<std::uint64_t> gAllocations{0};

// Allocations grouped by call stack, for finding where a benchmark's allocations come from.
class StackTable {
 public:
  // Checked by CountOne before each Add, so outside a recording an allocation costs one extra
  // atomic load.
  std::atomic<bool> recording{false};

  // Must stay out of line, like CountOne: those two are the frames that kSkip drops, and inlining
  // either would drop a frame of the real caller instead.
  __attribute__((noinline)) void Add() {
    if (inside_) return;  // backtrace() allocates on its first call
    inside_ = true;
    void* frames[kDepth + kSkip];
    const int n = backtrace(frames, kDepth + kSkip) - kSkip;
    // Mixes the frames in order, so the same functions called in another order hash differently.
    // The hash merely picks a starting slot; the frames themselves are compared below before two
    // stacks count as one.
    std::uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < n; ++i) hash = (hash ^ reinterpret_cast<std::uintptr_t>(frames[kSkip + i])) * 1099511628211ull;
    // Linear probing. Entries are never removed, so the first slot with a zero count proves the
    // stack is new and can be claimed; a slot holding another stack passes the search to the next
    // one.
    for (std::uint64_t probe = 0; probe < kSlots; ++probe) {
      Entry& e = entries_[(hash + probe) % kSlots];
      if (e.count == 0) {
        e.depth = n;
        std::copy(frames + kSkip, frames + kSkip + n, e.frames);
      } else if (e.depth != n || !std::equal(frames + kSkip, frames + kSkip + n, e.frames)) {
        continue;
      }
      ++e.count;
      ++total_;
      inside_ = false;
      return;
    }
    // Reached when all 8192 slots hold other stacks. Such an allocation is left out of total_ and
    // reported as not grouped.
    ++dropped_;
    inside_ = false;
  }

  // The top stacks, each frame as "function at file:line" (addr2line, one run per module).
  void Print(int top) {
    // Printing allocates strings and maps, which would otherwise change the entries while they are
    // being read.
    recording = false;
    std::vector<const Entry*> order;
    for (const Entry& e : entries_)
      if (e.count) order.push_back(&e);
    std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->count > b->count; });
    if (order.size() > static_cast<size_t>(top)) order.resize(static_cast<size_t>(top));
    // Module file, then offset, then text. The map keeps offsets unique and sorted, so a function
    // shared by many stacks is looked up once and the answers can be matched to the questions by
    // position.
    std::map<std::string, std::map<std::uintptr_t, std::string>> modules;
    auto where = [](void* pc, std::string& file, std::uintptr_t& offset) {
      Dl_info info{};
      if (!dladdr(pc, &info) || !info.dli_fname) return false;
      file = info.dli_fname[0] ? info.dli_fname : "/proc/self/exe";
      // A frame holds the return address, just past the call. Taking one off lands inside the
      // call, so the line found is the call's own: base 0x1000 and address 0x1234 give 0x233.
      offset = reinterpret_cast<std::uintptr_t>(pc) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
      return true;
    };
    for (const Entry* e : order)
      for (int i = 0; i < e->depth; ++i) {
        std::string file;
        std::uintptr_t offset = 0;
        if (where(e->frames[i], file, offset)) modules[file][offset];
      }
    for (auto& [file, offsets] : modules) {
      std::string command = "addr2line -C -f -i -p -e '" + file + "'";
      char buffer[32];
      for (auto& [offset, text] : offsets) {
        std::snprintf(buffer, sizeof buffer, " 0x%" PRIxPTR, offset);
        command += buffer;
      }
      FILE* pipe = popen(command.c_str(), "r");
      if (!pipe) continue;
      // One line per address, then one " (inlined by) ..." line per caller it was inlined into.
      char line[2048];
      // Walks the offsets in the order they were put on the command line, which is the order
      // addr2line answers in. A line that is not an inlining note starts the next offset; a note
      // is added to the current one.
      auto next = offsets.begin();
      std::string* current = nullptr;
      while (std::fgets(line, sizeof line, pipe)) {
        std::string l = line;
        if (!l.empty() && l.back() == '\n') l.pop_back();
        if (l.starts_with(" (inlined by) ") && current) {
          *current += "\n    " + l.substr(1);
        } else if (next != offsets.end()) {
          current = &next->second;
          *current = l;
          ++next;
        }
      }
      pclose(pipe);
    }
    // Each stack is cut below the benchmark's own frame; the sites are the innermost frames of
    // this project's code (the engine's, the game's or the benchmark's), over every stack.
    auto text = [&](void* pc) {
      std::string file;
      std::uintptr_t offset = 0;
      return where(pc, file, offset) ? modules[file][offset] : std::string("??");
    };
    std::fprintf(stderr, "\n%" PRIu64 " allocations recorded (%" PRIu64 " not grouped), top %zu stacks:\n", total_,
                 dropped_, order.size());
    std::map<std::string, std::uint64_t> sites;
    for (const Entry* e : order) {
      // The share is of all grouped allocations, not just those in the stacks printed, so the
      // percentages need not add up to 100.
      std::fprintf(stderr, "\n%" PRIu64 " allocations (%.1f %%)\n", e->count,
                   100.0 * static_cast<double>(e->count) / static_cast<double>(total_ ? total_ : 1));
      // Lets a stack credit its count to one site at most, the first matching frame from the
      // inside. The name is cut at " at ", so calls from different lines of one function add up
      // together.
      bool site = false;
      for (int i = 0; i < e->depth; ++i) {
        const std::string t = text(e->frames[i]);
        std::fprintf(stderr, "  %s\n", t.c_str());
        if (!site && t.starts_with("velmora::")) {
          sites[t.substr(0, t.find(" at "))] += e->count;
          site = true;
        }
        if (t.find("(benchmark::State&)") != std::string::npos) break;
      }
    }
    std::vector<std::pair<std::string, std::uint64_t>> bySite(sites.begin(), sites.end());
    std::sort(bySite.begin(), bySite.end(), [](auto& a, auto& b) { return a.second > b.second; });
    std::fprintf(stderr, "\nBy innermost function of ours, over the top stacks:\n");
    for (auto& [name, count] : bySite) std::fprintf(stderr, "%8" PRIu64 "  %s\n", count, name.c_str());
  }

 private:
  // The table is a fixed array, so recording needs no heap memory of its own from inside operator
  // new.
  static constexpr int kDepth = 20, kSkip = 2, kSlots = 1 << 13;
  struct Entry {
    std::uint64_t count = 0;
    int depth = 0;
    void* frames[kDepth];
  };
  Entry entries_[kSlots];
  std::uint64_t total_ = 0, dropped_ = 0;
  // Set while Add runs, so an allocation made by Add itself returns at once instead of recursing.
  bool inside_ = false;
};
StackTable gStacks;

__attribute__((noinline)) void CountOne() {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gStacks.recording.load(std::memory_order_relaxed)) gStacks.Add();
}

// A request for zero bytes asks for one, since malloc(0) may return null and operator new must
// not.
void* Counted(std::size_t n) {
  CountOne();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* CountedAligned(std::size_t n, std::align_val_t a) {
  CountOne();
  // The size is rounded up: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32, and 0 bytes
  // count as 1 and become 16.
  const auto align = static_cast<std::size_t>(a);
  // aligned_alloc wants a size that is a multiple of the alignment
  if (void* p = std::aligned_alloc(align, (std::max<std::size_t>(n, 1) + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
// Calls malloc directly instead of Counted, because this form reports failure by null and not by
// an exception. The attempt is counted either way.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  CountOne();
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  CountOne();
  return std::malloc(n ? n : 1);
}
// The aligned forms too: pools and Bullet's blocks may ask for them.
void* operator new(std::size_t n, std::align_val_t a) { return CountedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return CountedAligned(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return CountedAligned(n, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return CountedAligned(n, a);
  } catch (...) {
    return nullptr;
  }
}
// Memory from malloc and from aligned_alloc is both released by free, so every form of delete can
// ignore the size and alignment it is given.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace velmora::bench {

std::uint64_t Allocations() { return gAllocations.load(std::memory_order_relaxed); }

void RecordAllocationStacks(bool on) {
  // Runs once, on the first call. An unset variable gives 0, which installs no handler and makes
  // every later call do nothing.
  static const int top = [] {
    const char* v = std::getenv("VELMORA_ALLOC_STACKS");
    const int n = v ? std::atoi(v) : 0;
    if (n > 0) {
      // The first backtrace may load a library and allocate; doing it here keeps that out of the
      // recorded stacks.
      void* warm[4];
      backtrace(warm, 4);
      // atexit takes a plain function pointer, so the handler captures nothing and reads the
      // variable again.
      std::atexit([] {
        const char* again = std::getenv("VELMORA_ALLOC_STACKS");
        gStacks.Print(again ? std::atoi(again) : 0);
      });
    }
    return n;
  }();
  if (top > 0) gStacks.recording = on;
}

void FreshWorld(unsigned seed) {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / "velmora-bench";
    std::filesystem::create_directories(d);
    return d.string();
  }();
  Log::SetStderr(false);
  EventDispatcher::ClearAll();
  App::InitForTests(dir);
  // Seeded last, so the sequence starts from the seed whatever the set-up above has drawn.
  Random::Seed(seed);
}

FieldSize SizeFor(int tiles) {
  // Columns as tall as the game's; larger fields are wider. (Bullet's solver cannot hold a
  // stack of forty boxes still: such a field never rests, in the engine or out of it.)
  switch (tiles) {
    case 63: return {7, 9};
    case 200: return {20, 10};
    case 800: return {80, 10};
    // Any count not listed above lands here too, not just 3000.
    default: return {300, 10};
  }
}

// Returns null when the scene does not load or has no GameManager component, so callers must test
// the result.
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
  Prefs::SetInt("currentlevelindex", 0);
  if (!SceneManager::LoadSceneImmediate("GamePlay")) return nullptr;
  // Handed to the controller before its start, not through "currentlevel": the growth is
  // measured on fields wider than a level may ask for.
  GameObject* controller = GameObject::Find("GameManager");
  GameManager* gm = controller ? controller->GetComponent<GameManager>() : nullptr;
  if (!gm) return nullptr;
  gm->level = std::make_shared<Level>(level);
  // The floor as wide as the field, and nothing else changed.
  GameObject* floor = GameObject::Find("Floor");
  // Tiles stand 1.05 apart, with 4 units to spare. Seven columns give a width of 11.35 centred at
  // 3.675, so an unscaled, centred box runs from -2 to 9.35; the left edge stays at -2 for every
  // field size.
  const float width = 1.05f * static_cast<float>(size.columns) + 4;
  floor->transform().SetPosition({width * 0.5f - 2, floor->transform().Position().y, 0});
  floor->GetComponent<BoxCollider>()->size.x = width;
  return controller->GetComponent<TileSpawner>();
}

// Steps the world before each check, so at least one frame runs even on a field already at rest.
// The default limit of 6000 frames is 100 s of game time. The spawner must not be null.
bool Settle(TileSpawner* spawner, int frameLimit) {
  std::vector<GameObject*> tiles;
  auto resting = [&] {
    FieldQuery::TaggedTiles(tiles);
    // Without this an empty or half-filled field would pass, as the loop below finds nothing awake
    // in it.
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

// Null stands for either failure: no scene, or a field still moving at the frame limit.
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
    // Recovers the cell from the position: x is rounded to the nearest column, while y is floored
    // because a resting tile's centre is half a unit above its row's base. Both must come out at 0
    // or more, as they index the colours.
    const int c = static_cast<int>(std::lround(p.x / 1.05f)), r = static_cast<int>(std::floor(p.y));
    // The column's parity picks a pair of colours and the row's parity one of the pair. Column 2,
    // row 3 gives 0 * 2 + 1, blue; its side neighbours get 3, those above and below 0, and the
    // diagonal ones 2, so a colour returns only two cells away.
    const Sprite* s = Assets::GetSprite(colours[(c % 2) * 2 + (r % 2)]);
    t->transform().Find("Image")->gameObject()->GetComponent<SpriteRenderer>()->sprite = s;
    // The handler's type is set along with the picture, so the type a tile reports agrees with the
    // sprite it shows.
    t->GetComponent<ClickHandler>()->SetType(s);
  }
}

}  // namespace velmora::bench
