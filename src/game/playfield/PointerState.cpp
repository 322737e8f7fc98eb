#include "game/playfield/PointerState.h"

namespace velmora {

// Answers false on every call, wherever the pointer is.
bool PointerState::OverUI() { return false; }

}  // namespace velmora
