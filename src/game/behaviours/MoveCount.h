#pragma once
// A budget of moves for the level, one move being one collection, shown on a counter above
// the field, in the row of the goal counters. Running out before the goal is met ends the level as a time-out would; a continue
// grants 10 more moves.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class Level;
class TextLabel;

class MoveCount : public Component {
 public:
  static constexpr const char* counterTemplate = "Counter";
  static constexpr int continueMoves = 10;
  int stepsLeft = 0;
  // The moves a level gives: half as many again as the tiles it asks for.
  static int BudgetFor(const Level& level);
  Vec3 counterPosition{6, 12, -0.5f};
  Ref<TextLabel> countText;

  void Continued();
  void TilesCollected(const std::string& type, int count);

  void Start() override;
  void OnDestroy() override;

 private:
  void Show();
  bool subscribed_ = false;
};

}  // namespace velmora
