#pragma once
// The chained spawner: every column is a chain of stones hanging from a top stone fixed in the
// air. The field is not refilled after collections; it is blasted and rebuilt when no match is
// left.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Routine.h"
#include "game/playfield/Spawner.h"

namespace velmora {

class ChainedSpawner : public Spawner {
 public:
  std::vector<std::string> tileTemplates{"ChainedStone"};
  Vec3 horizontalStep{1.15f, 0, 0};
  Vec3 verticalStep{0, -1.35f, 0};
  float fillInterval = 0.5f;

  float FieldHeight() override;
  void Fill();

  void Start() override;

 private:
  Routine CheckRoutine();
};

}  // namespace velmora
