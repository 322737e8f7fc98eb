/*
 * Registers two hash sources with the replay session during static initialisation, before any call
 * from game code; each feeds a live singleton's values to the hasher it is given, or returns false
 * with nothing added when that singleton is absent.
 */
#include "game/devtools/ReplayDigest.h"

#include "engine/replay/Session.h"
#include "game/goals/RequirementCounter.h"
#include "game/goals/Timer.h"
#include "game/play/GameManager.h"
#include "game/profile/Coins.h"
#include "game/profile/PlayerData.h"

namespace velmora {

namespace {
[[maybe_unused]] const bool gRegistered = [] {
  replay::SetPartSource(replay::Part::Profile, [](replay::Hasher& h, std::uint32_t&) { return ReplayDigest::Profile(h); });
  replay::SetPartSource(replay::Part::Controller,
                        [](replay::Hasher& h, std::uint32_t&) { return ReplayDigest::Controller(h); });
  return true;
}();
}  // namespace

bool ReplayDigest::Profile(replay::Hasher& h) {
  PlayerData* pd = PlayerData::Instance();
  if (!pd) return false;
  h.Add(PlayerData::Encode(pd->data));
  return true;
}

bool ReplayDigest::Controller(replay::Hasher& h) {
  GameManager* gm = GameManager::Instance();
  if (!gm) return false;
  // Only the number of selected tiles goes in, not which ones: two different selections of three
  // both add 3.
  for (int v : {static_cast<int>(gm->state), gm->currentLevelIndex, gm->coinsGained, gm->continued ? 1 : 0, gm->stars,
                gm->requirementCount, static_cast<int>(gm->selectedTiles.size())})
    h.Int(v);
  if (Timer* t = gm->timer.Get()) {
    h.Float(t->RemainingTime());
    h.Float(t->totalTime);
    h.Int(t->running ? 1 : 0);
  }
  // Emptied references are skipped without a placeholder, so counters at 3, gone and 5 add just 3,
  // then 5.
  for (const Ref<RequirementCounter>& c : gm->requirementCounters)
    if (RequirementCounter* rc = c.Get()) h.Int(rc->remaining());
  if (Coins* c = gm->coins.Get()) h.Int(c->Get());
  return true;
}

}  // namespace velmora
