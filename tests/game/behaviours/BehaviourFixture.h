#pragma once
// Level behaviours in the real level scenes: a level naming its behaviour, played through the
// "currentlevel" hand-off, and waits for the field's states they act on.
#include <functional>
#include <vector>

#include "engine/Time.h"
#include "engine/physics/RigidBody.h"
#include "game/play/LevelSceneFixture.h"
#include "game/playfield/FieldQuery.h"

namespace velmora::test {

class BehaviourTest : public LevelSceneTest {
 protected:
  // A grid level of w × h with its behaviour, four types and one requirement.
  static Level BehaviourLevel(const char* scriptClass, int w = 7, int h = 9) {
    Level l = MakeLevel();
    l.scriptClass = scriptClass;
    l.fieldSize = {w, h};
    l.enabledTiles = {S("gem-red"), S("gem-blue"), S("gem-green"), S("gem-yellow")};
    l.requirementList = {{S("gem-red"), 40}};
    return l;
  }

  // Plays the level and answers its behaviour after the first frame (null when the level
  // controller did not add it).
  template <class Behaviour>
  static Behaviour* PlayBehaviour(const Level& l) {
    GameManager* gm = Play(l);
    Behaviour* behaviour = gm ? gm->GetComponent<Behaviour>() : nullptr;
    Step(1);
    return behaviour;
  }

  static std::vector<GameObject*> Tiles() {
    std::vector<GameObject*> out;
    FieldQuery::TaggedTiles(out);
    return out;
  }

  // Runs frames until the condition holds or `seconds` of game time have passed.
  static bool StepUntil(const std::function<bool()>& done, double seconds) {
    const double end = Time::time + seconds;
    while (!done()) {
      if (Time::time >= end) return false;
      Step(1);
    }
    return true;
  }
  static void StepUntilGameTime(double t) {
    while (Time::time < t) Step(1);
  }

  // Every cell filled and every tile at rest.
  static bool FieldAtRest(const Level& l) {
    const auto tiles = Tiles();
    if (static_cast<int>(tiles.size()) < l.fieldSize.x * l.fieldSize.y) return false;
    for (GameObject* t : tiles) {
      auto* body = t->GetComponent<RigidBody>();
      if (!body || body->velocity().SqrLength() > 0.001f || t->transform().Position().y > l.fieldSize.y) return false;
    }
    return true;
  }
};

}  // namespace velmora::test
