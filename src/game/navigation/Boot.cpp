#include "game/navigation/Boot.h"

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "game/navigation/LoadingScreen.h"
#include "game/navigation/MainMenuLayer.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Boot);

void Boot::Start() {
  // The title layer greets a first start after its intro; later starts open on the map.
  const bool intro = Prefs::GetInt(introSeenKey, 0) == 0 && SceneManager::Has("Intro");
  Prefs::SetInt(MainMenuLayer::prefs, intro ? 1 : 0);
  if (intro) {
    SceneManager::LoadScene("Intro");
    return;
  }
  LoadingScreen* l = LoadingScreen::Instance();
  if (!l) {
    // The first scene creates the loading screen before this runs; without it nothing moves.
    Log::Warning("Boot: no loading screen to load the level map with");
    return;
  }
  l->LoadScene("LevelSelect");
}

}  // namespace velmora
