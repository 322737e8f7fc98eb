/*
 * Works out what a collection earns and scatters the flying coins around the counter.
 */
#include "game/goals/RequirementCounter.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "game/play/GameManager.h"
#include "game/playfield/FlyToUI.h"

namespace velmora {

int RequirementCounter::CoinsFor(int amount, int remainingBefore) const {
  // Tiles beyond the need earn nothing, and the rest pay by their square: 5 tiles with 3 still
  // required and a multiplier of 2 give 2 * 3 * 3 = 18.
  int m = std::min(amount, remainingBefore);
  return coinAdditionalMultiplier * m * m;
}

int RequirementCounter::SpawnCoins(int count, bool arrivalPays) {
  if (count <= 0 || !Assets::HasTemplate(coinTemplate)) {
    if (count > 0) Log::Warning("RequirementCounter: no coin template " + coinTemplate);
    return 0;
  }
  Vec3 here = transform().Position();
  int made = 0;
  for (int i = 0; i < count; ++i) {
    float u = Random::Range(-0.5f, 0.5f);
    float v = Random::Range(-0.5f, 0.5f);
    GameObject* coin = Assets::Instantiate(coinTemplate);
    if (!coin) continue;
    coin->transform().SetPosition(here + Vec3{u, v, -0.2f});
    // A caller that credits the sum itself passes false, otherwise the same coins would be paid
    // twice.
    if (arrivalPays)
      if (auto* fly = coin->GetComponent<FlyToUI>()) fly->ReachedTarget.Subscribe(&GameManager::CoinReachedTarget);
    const Vec3 at = coin->transform().Position();
    Log::Info(LogText().Printf("Add requirementcounter coin: (%.2f, %.2f, %.2f)", at.x, at.y, at.z));
    ++made;
  }
  return made;
}

}  // namespace velmora
