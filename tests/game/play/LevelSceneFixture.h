#pragma once
// Level scenes for the controller's tests: the real "GamePlay" scene fed through the
// "currentlevel" hand-off, or a bare controller without a spawner over hand-placed tiles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/LevelScenes.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "game/play/GameManager.h"
#include "game/play/Level.h"
#include "game/playfield/ClickHandler.h"
#include "game/profile/PlayerData.h"
#include "support/EngineFixture.h"

namespace velmora::test {

class LevelSceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Random::Seed(77);
    GameManager::ResumedPlaying.Clear();
    if (!SceneManager::Has("LevelSelect")) SceneManager::Register("LevelSelect", [] {});
  }

  static const Sprite* S(const char* name) { return Assets::GetSprite(name); }

  // A small grid level with one requirement and no falling diamond.
  static Level MakeLevel() {
    Level l;
    l.levelName = "Test";
    l.timeSeconds = 60;
    l.fieldSize = {5, 5};
    l.enabledTiles = {S("gem-red"), S("gem-blue")};
    l.requirementList = {{S("gem-red"), 5}};
    l.fallingDiamondChancePercent = 0;
    l.index = 3;
    return l;
  }

  // Hands the level over as the map does and loads its scene.
  static GameManager* Play(const Level& l) {
    Prefs::SetString("currentlevel", l.ToJsonString());
    SceneManager::LoadSceneImmediate(l.SceneToLoad());
    Step(1);
    return GameManager::Instance();
  }

  // A controller with no spawner: tiles are placed by the test.
  static GameManager* Bare(const Level& l) {
    LevelScenes::BuildFloor();
    GameManager* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->level = std::make_shared<Level>(l);
    Step(1);
    return gm;
  }

  // A clean engine and a bare controller: one case of a table of cases.
  GameManager* BareAfresh(const Level& l) {
    World::Get().Reset();
    App::InitForTests(DataDir());
    return Bare(l);
  }

  static GameObject* MakeTile(Vec3 pos, const char* type) {
    GameObject* tile = Assets::Instantiate("Tile");
    tile->transform().SetPosition(pos);
    tile->transform().Find("Image")->gameObject()->GetComponent<SpriteRenderer>()->sprite = S(type);
    tile->GetComponent<ClickHandler>()->SetType(S(type));
    return tile;
  }
  // n tiles of one type 1.05 apart along a row from x = 0, as the spawner places columns.
  static std::vector<GameObject*> Row(int n, const char* type, float y = 0.5f) {
    std::vector<GameObject*> out;
    for (int i = 0; i < n; ++i) out.push_back(MakeTile({1.05f * static_cast<float>(i), y, 0}, type));
    return out;
  }
  static ClickHandler* Click(GameObject* g) { return g->GetComponent<ClickHandler>(); }

  // A profile that outlives the scene loads, as the first scene's does.
  static PlayerData* Profile() {
    if (PlayerData* pd = PlayerData::Instance()) return pd;
    GameObject* g = Assets::Instantiate("PlayerData");
    GameObject::DontDestroyOnLoad(g);
    auto* pd = g->GetComponent<PlayerData>();
    Step(1);
    return pd;
  }

  static std::vector<GameObject*> Selected(GameManager* gm) {
    std::vector<GameObject*> out;
    for (auto& r : gm->selectedTiles)
      if (r) out.push_back(r.Get());
    return out;
  }
};

}  // namespace velmora::test
