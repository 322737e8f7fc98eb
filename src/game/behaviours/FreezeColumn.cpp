/*
 * On a random timer, probes one column with a thin box and freezes the tiles it finds unfrozen.
 * Awake takes the field size from the level, Start sets the first due time, and Update acts once
 * that time has passed.
 */
#include "game/behaviours/FreezeColumn.h"

#include <sstream>

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "game/play/GameManager.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/TileSpawner.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(FreezeColumn);

// Without a level cols stays 0, which keeps Update from ever freezing anything.
void FreezeColumn::Awake() {
  GameManager* gm = GameManager::Instance();
  if (gm && gm->level) {
    rows = gm->level->fieldSize.y;
    cols = gm->level->fieldSize.x;
  }
}

void FreezeColumn::Start() { SetNextFreeze(); }

void FreezeColumn::SetNextFreeze() {
  const float now = static_cast<float>(Time::time);
  lastFreeze = now;
  nextFreeze = now + Random::Range(0.5f * averageDelay, 2 * averageDelay);
  std::ostringstream s;
  s << "Next freeze: " << nextFreeze;
  Log::Info(s.str());
}

void FreezeColumn::Update() {
  if (Time::time < nextFreeze || cols <= 0) return;
  SetNextFreeze();
  const int c = Random::Range(0, cols);
  const Vec3 center{TileSpawner::columnPitch * static_cast<float>(c), 0.5f * static_cast<float>(rows), 0};
  // Half extents: thin enough to stay within the column, and tall enough to overshoot it. With 8
  // rows the box runs from y = -1 to 9, with 7 from -0.5 to 7.5.
  const Vec3 half{0.1f, static_cast<float>(rows / 2 + 1), 0.1f};
  Physics::OverlapBox(center, half, Quat::Identity(), hits_);
  // Thawing raises events whose handlers may change the field; hold the hits weakly.
  std::vector<Ref<ClickHandler>> tiles;
  for (GameObject* g : hits_)
    if (auto* tile = g->GetComponent<ClickHandler>(); tile && !tile->isFrozen) tiles.emplace_back(tile);
  for (auto& ref : tiles) {
    ClickHandler* tile = ref.Get();
    // An earlier tile's thaw may have destroyed this one.
    if (!tile) continue;
    // The thaw effect and its event first, then the frost: a freeze reads as a change of state.
    tile->SetFrozen(false);
    tile->SetFrozen(true);
    Log::Info("Freezing: " + ToString(tile->transform().Position()));
  }
}

}  // namespace velmora
