#pragma once
// Headless playfield scenes on real physics: the level scenes' floor, tiles from the real templates,
// a spawner on a level-controller object, and counters for the playfield's events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/LevelScenes.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/play/Level.h"
#include "game/playfield/ClickHandler.h"
#include "game/playfield/FieldQuery.h"
#include "support/EngineFixture.h"

namespace velmora::test {

class PlayfieldTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Random::Seed(1234);
    ClickHandler::Unfreeze.Clear();
    ClickHandler::Unchain.Clear();
  }

  static const Sprite* S(const char* name) { return Assets::GetSprite(name); }

  static std::shared_ptr<Level> MakeLevel(int w, int h, std::vector<const char*> enabled = {"gem-red"}) {
    auto level = std::make_shared<Level>();
    level->levelName = "test";
    level->index = 0;
    level->fieldSize = {w, h};
    for (const char* n : enabled) level->enabledTiles.push_back(S(n));
    return level;
  }

  // The level scenes' own floor.
  static GameObject* MakeFloor() { return LevelScenes::BuildFloor(); }

  // A tile from the real template at a position, showing a type; its start runs in the next
  // frame, as it does for the spawners' tiles.
  static GameObject* MakeTile(Vec3 pos, const char* type, const char* templ = "Tile") {
    GameObject* tile = Assets::Instantiate(templ);
    tile->transform().SetPosition(pos);
    SetImage(tile, S(type));
    return tile;
  }
  static void SetImage(GameObject* tile, const Sprite* s) {
    tile->transform().Find("Image")->gameObject()->GetComponent<SpriteRenderer>()->sprite = s;
    if (auto* c = tile->GetComponent<ClickHandler>()) c->SetType(s);
  }
  static ClickHandler* Click(GameObject* g) { return g->GetComponent<ClickHandler>(); }
  static RigidBody* Body(GameObject* g) { return g->GetComponent<RigidBody>(); }
  static const Sprite* Overlay(GameObject* tile) {
    return tile->transform().Find("OverlayImage")->gameObject()->GetComponent<SpriteRenderer>()->sprite;
  }
  static std::vector<GameObject*> Tiles() {
    std::vector<GameObject*> out;
    FieldQuery::TaggedTiles(out);
    return out;
  }
};

// Counts raises of an event while it lives.
struct RaiseCounter {
  int count = 0;
  void Hit() { ++count; }
};

}  // namespace velmora::test
