#pragma once
// Shared by the benchmarks: a clean engine, fields of tiles filled and settled by the real
// spawner, and a count of heap allocations (the engine's and Bullet's, whose blocks come from
// the engine's scene storage).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/play/Level.h"

namespace velmora {

class GameObject;
class TileSpawner;

namespace bench {

// Heap allocations so far: every operator new of the process, the aligned forms included (the
// scene storage takes its chunks, and so Bullet's, through them).
std::uint64_t Allocations();
// With VELMORA_ALLOC_STACKS=N in the environment, the allocations made while this is on are
// grouped by call stack, and the N stacks that allocated most are written to standard error
// when the process ends. Off (and free) otherwise.
void RecordAllocationStacks(bool on);

// A clean headless engine with the log silenced and the random source seeded.
void FreshWorld(unsigned seed = 7);

// Field sizes the benchmarks run at: columns x rows (7 x 9, 20 x 10, 80 x 10, 300 x 10).
struct FieldSize {
  int columns, rows;
  int Tiles() const { return columns * rows; }
};
FieldSize SizeFor(int tiles);  // 63, 200, 800 or 3000

// The game's level scene ("GamePlay": camera, floor, overlay, level controller, spawner) for a
// level of four gem types on a field of this size, its floor widened to the field; no tile yet.
// The level asks for more than any run collects and gives all the time needed.
TileSpawner* LevelScene(FieldSize size, bool removeMatches = false);
// Frames of 1/60 s until the field is full and every tile sleeps; false when it never does.
bool Settle(TileSpawner* spawner, int frameLimit = 6000);
// A fresh world with the level scene and its field full and at rest.
TileSpawner* SettledField(FieldSize size, bool removeMatches = false);

// The live tiles, in creation order.
std::vector<GameObject*> Tiles();
// Gives every tile of a resting field a type so that no two neighbours share one.
void ColourWithoutMatches();

// One frame of play, as the benchmarks run it.
constexpr float kFrame = 1.0f / 60.0f;

}  // namespace bench
}  // namespace velmora
