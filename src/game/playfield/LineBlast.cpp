/*
 * Steps an object along the line from its starting point to a target, and logs and destroys it
 * once within 0.1.
 */
#include "game/playfield/LineBlast.h"

#include <sstream>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(LineBlast);

void LineBlast::Start() { startPos = transform().Position(); }

void LineBlast::Update() {
  // A share of the whole path, not a fixed distance: speed 2 and a 0.02 s frame give 4% of it.
  Vec3 step = (targetPosition - startPos) * speed * Time::deltaTime;
  transform().Translate(transform().Rotation() * step);
  if (Vec3::Distance(transform().Position(), targetPosition) > 0.1f) return;
  std::ostringstream s;
  s << "LineBlast destroyed, (" << startPos.x << ", " << startPos.y << ", " << startPos.z << ") -> ("
    << targetPosition.x << ", " << targetPosition.y << ", " << targetPosition.z << ")";
  Log::Info(s.str());
  Destroy(gameObject());
}

}  // namespace velmora
