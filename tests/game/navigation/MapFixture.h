#pragma once
// The level map scene built by the game's own builder from small test chapters (chapter one's
// level files under other start indices), with the profile and the loading screen created as
// the first scene creates them.
#include <string>
#include <vector>

#include "content/LevelSelectScene.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"
#include "engine/DateTime.h"
#include "engine/Files.h"
#include "game/navigation/Chapter.h"
#include "game/navigation/LevelSet.h"
#include "game/navigation/LevelStone.h"
#include "game/navigation/LoadingScreen.h"
#include "game/navigation/MainMenuLayer.h"
#include "game/profile/DailyReward.h"
#include "game/profile/ProfileFixture.h"

namespace velmora::test {

class MapTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    Chapter::Selected.Clear();
    chapters = {Make("Chapter A", 0, 4, 0, 0), Make("Chapter B", 4, 4, 6, 20), Make("Chapter C", 8, 3, 12, 30)};
  }
  void TearDown() override {
    ProfileTest::TearDown();
    Chapter::Selected.Clear();
    SceneManager::Register("LevelSelect", [] { BuildLevelSelect(LevelHandOff::Chapters()); });
  }

  static LevelHandOff::Chapter Make(const char* name, int start, int count, int stars, int cost) {
    LevelHandOff::Chapter c;
    c.name = name;
    c.path = std::string("Test/") + name;
    c.startIndex = start;
    c.starsRequired = stars;
    c.unlockCost = cost;
    for (int i = 0; i < count; ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "Levels/Level%02d", start + i);
      c.levels.push_back(buf);
    }
    return c;
  }

  // The first scene's single instances, as on a later start (no title layer); the ad manager
  // only when asked, created in the same frame as the profile, as the first scene does.
  void Boot(bool withAds = false) {
    Prefs::SetInt(MainMenuLayer::prefs, 0);
    // Today's daily reward already taken: its dialog closes itself at once.
    Prefs::SetString(DailyReward::lastLoginKey, DateTime::Now().ToString());
    GameObject* pd = Assets::Instantiate("PlayerData");
    GameObject::DontDestroyOnLoad(pd);
    profile = pd->GetComponent<PlayerData>();
    // An age already confirmed: no age dialog over the map.
    profile->data.age = 30;
    if (withAds) {
      // Consent answered on an earlier run: no form over the map.
      Files::WriteAtomic(Files::DataPath("ad_consent.json"), R"({"status": "NON_PERSONALIZED"})");
      GameObject::DontDestroyOnLoad(Assets::Instantiate("Ads/AdManager"));
    }
    GameObject* ls = Assets::Instantiate("LoadingScreen");
    GameObject::DontDestroyOnLoad(ls);
    Step();
  }
  LevelSet* OpenMap() {
    auto list = chapters;
    SceneManager::Register("LevelSelect", [list] { BuildLevelSelect(list); });
    SceneManager::LoadSceneImmediate("LevelSelect");
    Step(2);
    StepUntil([] { return !GameObject::Find("DailyRewardDialog"); });
    return GameObject::FindObjectOfType<LevelSet>();
  }
  void Won(int index, int coins, int stars) {
    PlayerData::LevelData* d = profile->LevelDataFor(index);
    d->bestCoins = coins;
    d->stars = stars;
  }
  // A real pointer press and release over a point of the world or of the overlay.
  static void ClickScreen(Vec2 p) {
    Input::InjectPointerDown(p);
    Step();
    Input::InjectPointerUp(p);
    Step();
  }
  static void ClickStone(LevelStone* s) {
    Vec3 p = Camera::Main()->WorldToScreenPoint(s->transform().Position());
    ClickScreen({p.x, p.y});
  }
  static void ClickControl(GameObject* g) {
    Rect r = g->GetComponent<UIRect>()->ScreenRect();
    ClickScreen({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
  }
  static GameObject* Named(const char* name) { return GameObject::Find(name); }

  std::vector<LevelHandOff::Chapter> chapters;
  PlayerData* profile = nullptr;
};

}  // namespace velmora::test
