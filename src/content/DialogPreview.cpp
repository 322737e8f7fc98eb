// "DialogPreview", a developer scene: the dialog template named by --dialog, opened over the
// level backdrop on the game's overlay, for looking at a dialog alone
// (velmora --dialog Dialogs/Settings --frames 60 --screenshot settings.png).
#include <string>

#include "content/GameOptions.h"
#include "content/Overlay.h"
#include "engine/App.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"

namespace velmora {
namespace {

void BuildPreview() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  GameObject* overlay = GameObject::Create("CanvasOverlay");
  // The game's own overlay rule, so the preview lays the dialog out as a level would.
  Overlay::AddCanvas(overlay);
  GameObject* back = UI::CreateElement("Backdrop", overlay);
  back->GetComponent<UIRect>()->Stretch();
  back->AddComponent<Image>()->sprite = Assets::GetSprite("background");
  GameObject* d = Assets::HasTemplate(GameOptions::dialog) ? Assets::InstantiateUnder(GameOptions::dialog, overlay) : nullptr;
  if (!d) {
    Log::Warning("No dialog template " + GameOptions::dialog);
    return;
  }
  d->SetActive(true);
}

const bool registered = [] {
  SceneManager::Register("DialogPreview", BuildPreview);
  App::AddOption({"--dialog", "TEMPLATE", "open the dialog template TEMPLATE alone (after the first scene)",
                  [](const std::string& v) {
                    if (!Assets::HasTemplate(v)) return false;
                    GameOptions::dialog = v;
                    return true;
                  }});
  return true;
}();

}  // namespace
}  // namespace velmora
