// The storm level scene "GamePlayStorm": the grid level scene under a night sky, with the
// LampSwitcher's ring of lamps, its lightning flash over a bright sky and the thunder.
#include "content/LevelScenes.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Light.h"
#include "game/behaviours/LampSwitcher.h"

namespace velmora {

void LevelScenes::BuildStorm() {
  // In front of the day backdrop, far behind the field.
  BuildSky("NightSky", "storm-night", 39, -99);
  GameObject* bright = BuildSky("LightningSky", "storm-lightning", 38.5f, -98);

  GameObject* flash = GameObject::Create("LightningFlash");
  auto* light = flash->AddComponent<Light>();
  light->type = Light::Type::Directional;
  light->color = Color{0.85f, 0.9f, 1, 1};
  light->intensity = 0.45f;
  flash->SetActive(false);

  GameObject* storm = GameObject::Create("Storm");
  auto* source = storm->AddComponent<AudioSource>();
  source->outputMixer = AudioMixer::Get("Sound");
  source->playOnAwake = false;
  auto* lamps = storm->AddComponent<LampSwitcher>();
  lamps->thunderSound = Assets::GetClip(Random::Range(0, 2) == 0 ? "thunder-1" : "thunder-2");
  source->clip = lamps->thunderSound;
  lamps->lightningDirectionalLight = flash;
  lamps->background = bright;
}

}  // namespace velmora
