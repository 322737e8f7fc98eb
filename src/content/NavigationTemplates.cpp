// The loading screen that lives across scenes: a full-screen cover with the hint picture, a
// caption and the progress slider, over every other overlay.
#include <string>

#include "content/DialogKit.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/navigation/LoadingScreen.h"

namespace velmora {

using namespace dialogkit;

namespace {

// Hint pictures in the order a new player meets what they teach.
// Each hint's picture and its caption, written under the picture in the player's language.
struct Hint {
  const char* picture;
  const char* caption;
};
constexpr Hint kHints[] = {
    {"hint-slide", N_("Slide over touching stones of one kind, then let go.")},
    {"hint-stars", N_("Finish with time to spare for more stars.")},
    {"hint-bombs", N_("Five or more at once: the extra stones become bombs.")},
    {"hint-specials", N_("Rocks leave only with a blast; rockets clear a line.")},
    {"hint-chains", N_("Free chained and frozen stones before they count.")},
};

GameObject* BuildLoadingScreen() {
  GameObject* root = GameObject::Create("LoadingScreen");
  GameObject* canvasObj = GameObject::Create("LoadingScreen", root);
  Canvas* canvas = canvasObj->AddComponent<Canvas>();
  canvas->referenceResolution = {1280, 720};
  canvas->sortingOrder = 1000;
  UIRect* cr = canvasObj->AddComponent<UIRect>();
  cr->Stretch();
  // Covers and blocks everything below while a scene loads.
  AddImage(canvasObj, nullptr)->color = Color{0.07f, 0.08f, 0.16f, 1};

  Image* hint = Picture("HintImage", canvasObj, nullptr, {0.5f, 0.5f}, {0, 40}, {1000, 560});
  // In the band the pictures leave free at their foot.
  GameObject* words = Element("Caption", hint->gameObject(), {0.5f, 0}, {0, 47}, {940, 84});
  AddText(words, "", 31, Color{1, 0.94f, 0.78f, 1});

  GameObject* caption = Element("Caption", canvasObj, {0.5f, 0}, {0.5f, 0}, {0, 80}, {600, 44});
  AddText(caption, N_("Loading…"), 30, kTitle);

  GameObject* track = Element("Slider", canvasObj, {0.5f, 0}, {0.5f, 0}, {0, 40}, {700, 26});
  AddImage(track, "panel", true)->color = Color{0.2f, 0.22f, 0.4f, 1};
  track->GetComponent<Image>()->sliceScale = 0.15f;
  Slider* slider = track->AddComponent<Slider>();
  slider->interactable = false;
  GameObject* fill = UI::CreateElement("Fill", track);
  fill->GetComponent<UIRect>()->Stretch();
  Image* fillImg = AddImage(fill, nullptr);
  fillImg->color = Color{1, 0.78f, 0.3f, 1};
  fillImg->raycastTarget = false;
  slider->fillRect = fill->GetComponent<UIRect>();
  slider->SetValueWithoutNotify(0);

  LoadingScreen* l = root->AddComponent<LoadingScreen>();
  for (const Hint& h : kHints)
    if (const Sprite* s = Assets::GetSprite(h.picture)) {
      l->hints.push_back(s);
      l->hintCaptions.push_back(h.caption);
    }
  return root;
}

const bool registered = [] {
  Assets::RegisterTemplate("LoadingScreen", BuildLoadingScreen);
  return true;
}();

}  // namespace

}  // namespace velmora
