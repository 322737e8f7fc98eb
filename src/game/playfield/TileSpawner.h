#pragma once
// The grid spawner: drops new tiles into every column that lacks some, marks fixed, frozen and
// chained tiles by spawn number, pushes the old field when no match is left, holds back refills
// while a launched rocket is inside the field and reports when a refill has come to rest.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "game/playfield/Spawner.h"

namespace velmora {

class GameObject;
class ClickHandler;
struct Sprite;

class TileSpawner : public Spawner {
 public:
  std::vector<std::string> tileTemplates{"Tile"};
  float spawnTopY = 8;
  // Between the centres of neighbouring columns: tiles are 1.0 wide, so neighbours never touch.
  static constexpr float columnPitch = 1.05f;
  float spawnXSpacing = columnPitch;
  float spawnYSpacing = 1.2f;
  static constexpr float fillInterval = 0.3f;
  static constexpr float lowSpeed = 0.01f;
  std::vector<Ref<GameObject>> spawnBlockers;
  bool moving = false;

  void BlockSpawn(GameObject* rocket);
  static float ManhattanDistance(Vec3 a, Vec3 b);
  bool TilesAreMoving();
  void CheckMatches();
  bool OutOfPlayfield(Vec3 position) const;
  void Fill();
  GameObject* SpawnTile(int x, int y);

  void Start() override;
  void OnDestroy() override;

 private:
  Routine FillRoutine();
  // Reused by the scans that run every cycle.
  std::vector<GameObject*> snapshot_;
  std::vector<int> columnCounts_;
  std::vector<GameObject*> fixedTiles_;
  std::vector<GameObject*> hits_;
  std::vector<Ref<ClickHandler>> pairs_;
  struct Cell {
    ClickHandler* click;
    const Sprite* type;
    Vec3 position;
  };
  struct CellKey {
    std::uint64_t key;   // grid column, then row, offset to stay positive
    std::uint32_t slot;  // into inOrder_
  };
  std::vector<Cell> inOrder_;  // the snapshot's tiles that can pair
  std::vector<CellKey> byCell_;
  std::vector<std::uint64_t> found_;  // pairs of slots
  std::vector<Ref<GameObject>> oldField_;
};

}  // namespace velmora
