// The first scenes as a run goes through them: the intro on a first start, then the map with
// its title layer; a later start onto the title layer without the intro.
#include "engine/App.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "game/navigation/Boot.h"
#include "game/navigation/Intro.h"
#include "game/navigation/MainMenu.h"
#include "game/navigation/MainMenuLayer.h"
#include "game/navigation/MapFixture.h"

namespace velmora::test {
namespace {

using StartUpTest = MapTest;

TEST_F(StartUpTest, AFirstStartPlaysTheIntroAndEveryStartGreetsWithTheTitleLayer) {
  SceneManager::LoadSceneImmediate("Boot");
  ASSERT_TRUE(StepUntil([] { return SceneManager::ActiveScene() == "Intro"; }));
  Intro* intro = GameObject::FindObjectOfType<Intro>();
  ASSERT_NE(intro, nullptr);
  // Where the picture is drawn: the overlay's layout places it, whatever its transform said.
  UIRect* picture = intro->image->GetComponent<UIRect>();
  ASSERT_NE(picture, nullptr);
  Step(5);
  const float startX = picture->position().x;
  StepSeconds(5);
  const float laterX = picture->position().x;
  EXPECT_LT(laterX, startX - 100) << "the picture pans while the voice speaks";

  ASSERT_TRUE(StepUntil([] { return SceneManager::ActiveScene() == "LevelSelect"; }, 40));
  EXPECT_EQ(Prefs::GetInt(Boot::introSeenKey), 1);
  ASSERT_TRUE(StepUntil([] { return !LoadingScreen::Instance()->Loading(); }));
  GameObject* layer = GameObject::Find("MainMenuLayer");
  ASSERT_NE(layer, nullptr);
  LevelSet* set = GameObject::FindObjectOfType<LevelSet>();
  Step(20);
  EXPECT_FALSE(set->canSelect);
  ClickControl(layer->transform().Find("Play")->gameObject());
  EXPECT_FALSE(layer->ActiveSelf());
  EXPECT_TRUE(StepUntil([&] { return set->canSelect; }));

  // A later start: the first scene again, no intro, and the title layer again, which Enter
  // leaves for the map as Play does.
  World::Get().Reset();
  App::InitForTests(DataDir());
  SceneManager::LoadSceneImmediate("Boot");
  ASSERT_TRUE(StepUntil([] { return SceneManager::ActiveScene() == "LevelSelect"; }));
  ASSERT_TRUE(StepUntil([] { return !LoadingScreen::Instance()->Loading(); }));
  layer = GameObject::Find("MainMenuLayer");
  ASSERT_NE(layer, nullptr) << "no title layer on a later start";
  set = GameObject::FindObjectOfType<LevelSet>();
  Step(20);
  Input::InjectKeyDown(Key::Return);
  Step();
  Input::InjectKeyUp(Key::Return);
  Step();
  EXPECT_FALSE(layer->ActiveSelf()) << "Enter leaves the title layer";
  EXPECT_TRUE(StepUntil([&] { return set->canSelect; }));
}

TEST_F(StartUpTest, SkippingTheIntroGoesStraightToTheMapOnce) {
  Boot();
  SceneManager::LoadSceneImmediate("Intro");
  // Taken after the intro itself was loaded, so just the loads that follow it are counted.
  const int loads = SceneManager::LoadCount();
  Step(3);
  Button* skip = GameObject::Find("Skip")->GetComponent<Button>();
  ClickControl(skip->gameObject());
  ASSERT_TRUE(StepUntil([] { return SceneManager::ActiveScene() == "LevelSelect"; }));
  EXPECT_EQ(Prefs::GetInt(Boot::introSeenKey), 1);
  EXPECT_EQ(SceneManager::LoadCount(), loads + 1);
  // Runs on long enough for an unskipped intro to have reached its end, which would show up as a
  // second load.
  StepSeconds(25);
  EXPECT_EQ(SceneManager::LoadCount(), loads + 1) << "the intro's own ending does not load the map again";
}

TEST_F(StartUpTest, TheMenuPlaysIntoTheMapAndItsExitQuits) {
  Boot();
  // A scene with nothing but the menu component, so the test has to supply the clip that Play
  // uses.
  SceneManager::Register("NavMenu", [] { GameObject::Create("Menu")->AddComponent<MainMenu>(); });
  SceneManager::LoadSceneImmediate("NavMenu");
  MainMenu* menu = GameObject::FindObjectOfType<MainMenu>();
  menu->playSound = Assets::GetClip("startGame");
  menu->Play();
  EXPECT_TRUE(LoadingScreen::Instance()->Loading()) << "through the loading screen";
  ASSERT_TRUE(StepUntil([] { return SceneManager::ActiveScene() == "LevelSelect"; }));
  // This menu belonged to the scene that was replaced; the reload makes a new one, which has to be
  // looked up again.
  menu = nullptr;
  SceneManager::LoadSceneImmediate("NavMenu");
  GameObject::FindObjectOfType<MainMenu>()->Exit();
  EXPECT_TRUE(App::QuitRequested());
}

}  // namespace
}  // namespace velmora::test
