#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "game/playfield/TileCursor.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using Dir = TileCursor::Direction;

// Three columns 1.05 apart with the middle of the bottom row missing, and one stone shifted
// half a row as a falling one is.
class CursorSteps : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) {
        if (c == 1 && r == 0) continue;
        const float y = 0.5f + static_cast<float>(r) + (c == 2 && r == 2 ? 0.5f : 0);
        GameObject* g = GameObject::Create(std::to_string(c) + "," + std::to_string(r));
        g->transform().SetPosition({1.05f * static_cast<float>(c), y, 0});
        tiles.push_back(g);
      }
  }
  std::string From(const char* name, Dir d) {
    GameObject* at = GameObject::Find(name);
    GameObject* next = TileCursor::NextTile(tiles, at->transform().Position(), d, at);
    return next ? next->name : "-";
  }
  std::vector<GameObject*> tiles;
};

TEST_F(CursorSteps, AStepGoesToTheNextStoneOfTheRowOrColumn) {
  struct Case {
    const char* from;
    Dir d;
    const char* to;
  } cases[] = {
      {"1,1", Dir::Right, "2,1"}, {"1,1", Dir::Left, "0,1"}, {"1,1", Dir::Up, "1,2"},
      {"0,1", Dir::Down, "0,0"},
      // Over the gap: the nearest stone that way, not one behind it.
      {"1,1", Dir::Down, "-"}, {"0,0", Dir::Right, "2,0"},
      // A stone half a row off still counts as the row's.
      {"1,2", Dir::Right, "2,2"},
      {"2,1", Dir::Right, "-"}, {"0,2", Dir::Up, "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(From(c.from, c.d), c.to) << c.from << " way " << static_cast<int>(c.d);
}

}  // namespace
}  // namespace velmora::test
