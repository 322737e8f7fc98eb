/*
 * Gives randomly picked tiles a half turn on a repeating timer. Each turn is its own routine, so
 * turns can overlap when delay is shorter than duration. The routine checks its Ref again after
 * each frame, because the tile may be destroyed midway.
 */
#include "game/playfield/TileRotate.h"

#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "game/dialogs/Motion.h"
#include "game/playfield/FieldQuery.h"
#include "game/playfield/TileSpawner.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(TileRotate);

void TileRotate::Awake() {
  RegisterOperation("RotateRandomTile", [this] { RotateRandomTile(); });
}

void TileRotate::Start() {
  // Column 3 now spawns at x = 3.31, and the right edge in OutOfPlayfield widens with the spacing.
  if (auto* spawner = GetComponent<TileSpawner>()) spawner->spawnXSpacing = 1.1f;
  RotateRandomTile();
  InvokeRepeating("RotateRandomTile", delay, delay);
}

void TileRotate::RotateRandomTile() {
  std::vector<GameObject*> tiles;
  FieldQuery::TaggedTiles(tiles);
  if (tiles.empty()) return;
  GameObject* pick = nullptr;
  // The test comes before each new draw, so the last pick is taken whichever way it faces.
  for (int i = 0; i < retryFacing; ++i) {
    if (pick && Mathf::WrapDegrees(pick->transform().EulerAngles().y) > 1.0f) break;
    pick = tiles[static_cast<size_t>(Random::Range(0, static_cast<int>(tiles.size())))];
  }
  if (pick) StartRoutine(RotateTile(pick, duration));
}

Routine TileRotate::RotateTile(Ref<GameObject> tile, float rotateDuration) {
  if (!tile) co_return;
  const Vec3 start = tile->transform().EulerAngles();
  // Calmer motion turns quickly at the end of the same time, so the face hides when it would.
  const float turning = rotateDuration * Motion::Share();
  const float hold = rotateDuration - turning;
  float elapsed = 0;
  while (elapsed < rotateDuration) {
    GameObject* g = tile.Get();
    if (!g) co_return;
    // With a duration of 0.5 and a share of 0.4, the tile holds for 0.3 and is at 90 degrees at
    // 0.4. Zero turning time skips the division and flips at once.
    float share = turning > 0 ? Mathf::Clamp01((elapsed - hold) / turning) : 1.0f;
    g->transform().SetRotation(Quat::Euler(start + Vec3{0, 180.0f * share, 0}));
    co_await NextFrame();
    elapsed += Time::deltaTime;
  }
  GameObject* g = tile.Get();
  if (!g) co_return;
  // The last frame drawn falls short of the full turn: 172 degrees rounds to one half turn, so
  // 180. Tilt about the other axes is cleared too.
  float y = Mathf::WrapDegrees(g->transform().EulerAngles().y);
  float halfTurns = std::nearbyint(y / 180.0f);
  g->transform().SetRotation(Quat::Euler(0, 180.0f * halfTurns, 0));
}

}  // namespace velmora
