/*
 * Passes game events from whoever causes them to whoever subscribed, through one static emit
 * function per event. Each function raises its event with the arguments unchanged, and some log
 * first, so the log line stands before anything the handlers write. A raise runs the handlers
 * before it returns, so an emitter must have its own state in order before the call.
 */
#include "game/play/EventDispatcher.h"

#include "engine/Log.h"

namespace velmora {

void EventDispatcher::EmitPurchaseMade() { PurchaseMade.Raise(); }
void EventDispatcher::EmitReceivedExtraCoins(int coins) { ReceivedExtraCoins.Raise(coins); }
void EventDispatcher::EmitStopTimer() { StopTimer.Raise(); }
void EventDispatcher::EmitMovementStopped() { MovementStopped.Raise(); }
void EventDispatcher::EmitSettingsChanged() { SettingsChanged.Raise(); }
void EventDispatcher::EmitFireworksLaunched(GameObject* tile) { FireworksLaunched.Raise(tile); }
void EventDispatcher::EmitLoseLife(int levelindex) { LoseLife.Raise(levelindex); }
void EventDispatcher::EmitChangeMusicVolume(float volume) { ChangeMusicVolume.Raise(volume); }
void EventDispatcher::EmitChangeSoundVolume(float volume) { ChangeSoundVolume.Raise(volume); }

// The pages go out by reference without a copy made here; the caller's vector must stay alive and
// unchanged until the handlers return.
void EventDispatcher::EmitShowDialog(const std::vector<Level::Dialog>& dialog) {
  Log::Info("EmitShowDialog");
  ShowDialog.Raise(dialog);
}

void EventDispatcher::EmitReceivedDiamonds(int amount) {
  Log::Info(LogText() << "EmitReceivedDiamonds " << amount);
  ReceivedDiamonds.Raise(amount);
}

void EventDispatcher::EmitReceivedCoins(int amount) {
  Log::Info(LogText() << "EmitReceivedCoins " << amount);
  ReceivedCoins.Raise(amount);
}

void EventDispatcher::EmitLevelAborted() { LevelAborted.Raise(); }

void EventDispatcher::EmitLevelStarted(int levelindex) {
  Log::Info("EmitLevelStarted");
  // Logged when at least one handler is subscribed, which tells a start that was heard from one
  // raised too early.
  if (!LevelStarted.Empty()) Log::Info("Emitted Level started");
  LevelStarted.Raise(levelindex);
}

void EventDispatcher::EmitLevelFinished(int levelindex, int coins, int stars) {
  Log::Info("Emit level finished");
  LevelFinished.Raise(levelindex, coins, stars);
}

void EventDispatcher::EmitGamePaused() { GamePaused.Raise(); }
void EventDispatcher::EmitGameExit() { GameExit.Raise(); }

void EventDispatcher::EmitGameResumed() {
  Log::Info("EmitGameResumed");
  GameResumed.Raise();
}

void EventDispatcher::EmitStartTimer(int seconds) {
  Log::Info("STARTTIMER");
  StartTimer.Raise(seconds);
}

void EventDispatcher::EmitTimeOut() { TimeOut.Raise(); }
void EventDispatcher::EmitTilesCollected(const std::string& typeName, int amount) { TilesCollected.Raise(typeName, amount); }
void EventDispatcher::EmitRequirementFulfilled(const Sprite* type) { RequirementFulfilled.Raise(type); }

// Works through the events one by one, so an event added to the class needs its line here too;
// otherwise its handlers would stay subscribed after the clear.
void EventDispatcher::ClearAll() {
  PurchaseMade.Clear();
  ReceivedExtraCoins.Clear();
  StopTimer.Clear();
  MovementStopped.Clear();
  SettingsChanged.Clear();
  FireworksLaunched.Clear();
  LoseLife.Clear();
  ChangeMusicVolume.Clear();
  ChangeSoundVolume.Clear();
  ShowDialog.Clear();
  ReceivedDiamonds.Clear();
  ReceivedCoins.Clear();
  LevelAborted.Clear();
  LevelStarted.Clear();
  LevelFinished.Clear();
  GamePaused.Clear();
  GameExit.Clear();
  GameResumed.Clear();
  StartTimer.Clear();
  TimeOut.Clear();
  TilesCollected.Clear();
  RequirementFulfilled.Clear();
}

}  // namespace velmora
