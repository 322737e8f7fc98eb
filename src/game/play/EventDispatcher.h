/*
 * Declares the events as static members, so one set exists for the whole program and subscribers
 * need no object to reach it. Listeners subscribe on the event members directly, while senders go
 * through the matching emit functions, which add the logging. The events outlive any scene object,
 * so a component that subscribes must unsubscribe before it goes.
 */
#pragma once
// The game-wide bus. Raises are synchronous, in subscription order (see engine/Event.h).
#include <string>
#include <vector>

#include "engine/Event.h"
#include "game/play/Level.h"

namespace velmora {

class GameObject;

class EventDispatcher {
 public:
  static inline Event<> PurchaseMade;
  static inline Event<int> ReceivedExtraCoins;
  static inline Event<> StopTimer;
  static inline Event<> MovementStopped;
  static inline Event<> SettingsChanged;
  static inline Event<GameObject*> FireworksLaunched;
  static inline Event<int> LoseLife;
  static inline Event<float> ChangeMusicVolume;
  static inline Event<float> ChangeSoundVolume;
  // Carried by reference: a handler that needs the pages after it returns has to copy them.
  static inline Event<const std::vector<Level::Dialog>&> ShowDialog;
  static inline Event<int> ReceivedDiamonds;
  static inline Event<int> ReceivedCoins;
  static inline Event<> LevelAborted;
  static inline Event<int> LevelStarted;
  // Level index, coins, stars, in that order; all three are plain ints, so the compiler will not
  // catch a swap.
  static inline Event<int, int, int> LevelFinished;
  static inline Event<> GamePaused;
  static inline Event<> GameExit;
  static inline Event<> GameResumed;
  static inline Event<int> StartTimer;
  static inline Event<> TimeOut;
  // The type's name and the number of tiles; the string is a reference valid during the raise.
  static inline Event<const std::string&, int> TilesCollected;
  static inline Event<const Sprite*> RequirementFulfilled;

  static void EmitPurchaseMade();
  static void EmitReceivedExtraCoins(int coins);
  static void EmitStopTimer();
  static void EmitMovementStopped();
  static void EmitSettingsChanged();
  static void EmitFireworksLaunched(GameObject* tile);
  static void EmitLoseLife(int levelindex);
  static void EmitChangeMusicVolume(float volume);
  static void EmitChangeSoundVolume(float volume);
  static void EmitShowDialog(const std::vector<Level::Dialog>& dialog);
  static void EmitReceivedDiamonds(int amount);
  static void EmitReceivedCoins(int amount);
  static void EmitLevelAborted();
  static void EmitLevelStarted(int levelindex);
  static void EmitLevelFinished(int levelindex, int coins, int stars);
  static void EmitGamePaused();
  static void EmitGameExit();
  static void EmitGameResumed();
  static void EmitStartTimer(int seconds);
  static void EmitTimeOut();
  static void EmitTilesCollected(const std::string& typeName, int amount);
  static void EmitRequirementFulfilled(const Sprite* type);

  // Drops every handler of every bus event (between tests).
  static void ClearAll();
};

}  // namespace velmora
