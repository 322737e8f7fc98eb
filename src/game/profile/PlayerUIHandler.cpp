/*
 * Fills the overlay's coin display with the wallet total at Start, then lets the LevelFinished
 * event add only what a win improved on the level's earlier best. The subscription made in Start
 * is undone in OnDestroy, and only if Start ran.
 */
#include "game/profile/PlayerUIHandler.h"

#include <string>

#include "engine/Log.h"
#include "game/play/EventDispatcher.h"
#include "game/profile/Coins.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(PlayerUIHandler);

void PlayerUIHandler::Awake() { Log::Info("PlayerUIHANDLER AWAKE"); }

void PlayerUIHandler::Start() {
  PlayerData* pd = PlayerData::Instance();
  const int total = pd ? pd->coins() : 0;
  Log::Info("PlayerUIHandler, coins: " + std::to_string(total));
  EventDispatcher::LevelFinished.Subscribe(this, &PlayerUIHandler::LevelFinished);
  subscribed_ = true;
  if (coins) coins->Set(total);
}

void PlayerUIHandler::OnDestroy() {
  if (subscribed_) EventDispatcher::LevelFinished.Unsubscribe(this, &PlayerUIHandler::LevelFinished);
}

void PlayerUIHandler::LevelFinished(int index, int levelCoins, int) {
  Log::Info("PlayerUIHandler: LevelFinished");
  PlayerData* pd = PlayerData::Instance();
  if (!pd || !coins) return;
  // The profile has usually stored this win already; compare with the best before it.
  const int best = pd->BestCoinsBefore(index);
  // With an earlier best of 30, a win with 50 coins adds 20, and one with 30 or fewer adds
  // nothing.
  if (best < levelCoins) coins->Add(levelCoins - best);
}

}  // namespace velmora
