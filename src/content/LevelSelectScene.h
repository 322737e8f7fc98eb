#pragma once
// The level map scene "LevelSelect", built from the chapter assets. Tests build it from their
// own chapter lists.
#include <vector>

#include "game/play/LevelHandOff.h"

namespace velmora {

void BuildLevelSelect(const std::vector<LevelHandOff::Chapter>& chapters);

}  // namespace velmora
