#include "game/navigation/MainMenuLayer.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/input/Input.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UI.h"
#include "game/navigation/LevelSet.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(MainMenuLayer);

void MainMenuLayer::OnEnable() {
  const int v = Prefs::GetInt(prefs, 1);
  Log::Info("MainMenu prefs: " + std::to_string(v));
  Prefs::SetInt(prefs, 0);
  if (v > 0) {
    if (levelSet) levelSet->UiActive();
    return;
  }
  // Hidden at once: it never locked the map, so it must not leave a lock behind.
  gameObject()->SetActive(false);
}

void MainMenuLayer::OnDisable() {
  Log::Info("MainMenuLayer disabled");
  if (levelSet) levelSet->UiHidden();
}

void MainMenuLayer::Update() {
  if (Input::GetKeyDown(Key::Escape)) App::Quit();
  // A first Enter would only show where the focus is; here it goes straight to the map.
  Selectable* play = playControl.Get();
  if (!play || !UI::Reachable(play)) return;
  Selectable* focus = UI::focusedControl();
  if (!focus || !UI::Reachable(focus))
    UI::SetFocusedControl(play);
  else if (focus == play && !UI::FocusVisible())
    UI::SetFocusVisible(true);
}

}  // namespace velmora
