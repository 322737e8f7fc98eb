#pragma once
// Window events as a replay keeps them: the fields the window and the input code read, and
// nothing the game ignores (mouse events SDL makes from touches, and the other way round; the
// size events, which the window records as the sizes they leave).
#include <optional>

#include "engine/replay/ReplayFile.h"

union SDL_Event;

namespace velmora {

std::optional<replay::Event> ToRecord(const SDL_Event& e);
// The event again, as the window and the input code read it; false for a record that is not
// an SDL event (a size).
bool FromRecord(const replay::Event& r, SDL_Event& out);

}  // namespace velmora
