// "Intro", on a first start: the three countries of the game pan past while a voice tells what
// the game is about, with the words under the picture and a control to skip it all.
#include "content/DialogKit.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/SceneManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/navigation/Intro.h"

namespace velmora {

using namespace dialogkit;

namespace {

// TRANSLATORS: the intro's caption, over a panorama while a voice (in English) tells the same.
constexpr const char* kWords =
    N_("Far beyond the hills lies Velmora, a land of shining stones. Slide across stones of one kind to "
       "gather them, before the hourglass runs dry. Win stars, open new lands, and bring the light back.");

void BuildIntro() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->backgroundColor = Color{0, 0, 0, 1};

  GameObject* overlay = GameObject::Create("IntroOverlay");
  overlay->AddComponent<Canvas>()->referenceResolution = {1280, 720};
  // The panorama is 3360x720: it fills the height and shows a third of its width at a time.
  const float pictureWidth = 3360;
  GameObject* picture = Element("Picture", overlay, {0.5f, 0.5f}, {0, 0}, {pictureWidth, 720});
  Image* image = AddImage(picture, "intro-panorama");
  image->raycastTarget = false;
  const int edge = static_cast<int>((pictureWidth - 1280) / 2);
  picture->GetComponent<UIRect>()->anchoredPosition = {static_cast<float>(edge), 0};

  // As wide as the window less a margin: a narrow window wraps the words into more lines
  // instead of cutting them at both sides.
  GameObject* band = Element("Words", overlay, {0.5f, 0}, {0.5f, 0}, {0, 20}, {0, 130});
  UIRect* bandRect = band->GetComponent<UIRect>();
  bandRect->anchorMin = {0, 0};
  bandRect->anchorMax = {1, 0};
  bandRect->sizeDelta = {-120, 130};
  AddImage(band, nullptr)->color = Color{0, 0, 0, 0.45f};
  band->GetComponent<Image>()->raycastTarget = false;
  GameObject* words = UI::CreateElement("Text", band);
  words->GetComponent<UIRect>()->Stretch();
  words->GetComponent<UIRect>()->sizeDelta = {-40, -16};
  AddText(words, kWords, 28);

  GameObject* voice = GameObject::Create("Voice");
  AudioSource* source = voice->AddComponent<AudioSource>();
  source->clip = Assets::GetClip("intro-voice");

  GameObject* holder = GameObject::Create("Intro");
  holder->SetActive(false);
  Intro* intro = holder->AddComponent<Intro>();
  intro->image = image;
  intro->voice = source;
  intro->imageLeftEdge = edge;
  intro->imageRightEdge = -edge;
  Button* skip = MakeButton("Skip", overlay, {0, 0}, {300, 76}, N_("Skip"), Look::Normal, intro, [intro] { intro->Skip(); },
                            "icon-play", true);
  UIRect* r = skip->GetComponent<UIRect>();
  r->anchorMin = r->anchorMax = r->pivot = {1, 1};
  r->anchoredPosition = {-20, -20};
  holder->SetActive(true);
}

const bool registered = [] {
  SceneManager::Register("Intro", BuildIntro);
  return true;
}();

}  // namespace

}  // namespace velmora
