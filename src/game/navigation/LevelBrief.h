#pragma once
// What a player should know of a level before playing it, shared by the map's stones and the
// dialog before a level: its number and name, its clock or move budget, and what it does of
// its own. Level numbers are global: the global level index + 1, from 1 to the last level of
// the last chapter, the same on the map, in the dialogs and in README.
#include <string>

namespace velmora {

class Level;

class LevelBrief {
 public:
  enum class Mark { None, Moves, NoClock, Behaviour };

  // The number a player reads for a global level index.
  static int Number(int index) { return index + 1; }
  // "Level 5: Rocky Road".
  static std::string Title(const Level& level);
  // The level's move budget, or 0 when it runs on a clock or on nothing.
  static int Moves(const Level& level);
  // The seconds on the clock as the timer will start it (the extra seconds bought included),
  // or 0 for a level without a clock.
  static int Seconds(const Level& level);
  // "90 seconds", "24 moves" or "No clock".
  static std::string Clock(const Level& level);
  // One short sentence for a level that does something of its own (its behaviour, a field on
  // chains, a storm), else "".
  static std::string Behaviour(const Level& level);
  // The mark its stone carries: a move budget, no clock, or a behaviour of its own.
  static Mark MarkOf(const Level& level);
  // The picture of a mark ("" for none).
  static const char* MarkSprite(Mark mark);
};

}  // namespace velmora
