#pragma once
// Shared base of the field's spawners: the full field size, the draw that gives each new tile its
// type and special behaviour, and the check whether the field still holds a possible selection.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "game/play/Level.h"

namespace velmora {

class GameObject;
class ClickHandler;

class Spawner : public Component {
 public:
  float matchDistance = 0.8f;
  // Handed over by the level controller before this component starts; shared, since the
  // controller's powerups add positioned tiles to it afterwards.
  std::shared_ptr<Level> level;
  float luck = 0;
  bool sweep = false;
  bool spawning = true;
  int spawnCount = 0;
  int totalTileCount = 0;

  float MatchDistance() const { return matchDistance; }
  // Two selectable tiles of one kind within matchDistance of each other, or {nullptr, nullptr};
  // nothing is logged or reset, so it can be asked at any time.
  std::pair<GameObject*, GameObject*> NeighbourPair(const std::vector<GameObject*>& tiles);
  // The same over the field's tiles now, in the spawner's own kept list, of a kind the level
  // still asks for when there is such a pair.
  std::pair<GameObject*, GameObject*> FieldNeighbourPair();
  void SetMatchDistance(float d) { matchDistance = d; }
  virtual float FieldHeight();
  void ResetSpawnCount() { spawnCount = 0; }
  int TileCountinColumn(int column) const;
  int TileCountinRow(int row) const;
  // The full field size of the level: cells left out are listed by column and by row and
  // halved once.
  int ComputeTotalTileCount() const;
  bool HasMatches();
  std::vector<const Sprite*> RequiredSprites() const;
  void AddRandomSprite(GameObject* tile);
  virtual void LevelFinished(int levelindex, int coins, int stars);

  void Start() override;
  void OnDestroy() override;

 protected:
  int FieldWidth() const { return level ? level->fieldSize.x : 0; }
  int FieldRows() const { return level ? level->fieldSize.y : 0; }

 private:
  bool HasNeighbourMatch(const std::vector<GameObject*>& tiles);
  // A pair as NeighbourPair finds one, of a kind a counter still waits for first.
  std::pair<GameObject*, GameObject*> PairPreferringAsked(const std::vector<GameObject*>& tiles);
  static bool StillAsked(const Sprite* type);
  bool HasAnyMatch(const std::vector<GameObject*>& tiles);
  bool NoMatches();

  // Reused by the match check, which runs every fill cycle.
  std::vector<GameObject*> tiles_;
  std::vector<GameObject*> overlapHits_;
  std::vector<std::pair<const Sprite*, int>> typeCounts_;
};

}  // namespace velmora
