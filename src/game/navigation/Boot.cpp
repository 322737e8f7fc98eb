#include "game/navigation/Boot.h"

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "game/navigation/LoadingScreen.h"
#include "game/navigation/MainMenuLayer.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Boot);

void Boot::Start() {
  // Every start greets with the title layer (and its Quit); a return from a level does not.
  Prefs::SetInt(MainMenuLayer::prefs, 1);
  const bool intro = Prefs::GetInt(introSeenKey, 0) == 0 && SceneManager::Has("Intro");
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
