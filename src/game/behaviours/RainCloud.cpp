/*
 * Runs a repeating shower from one endless routine, which Start launches after adding a
 * switched-off TileRain and placing the cloud. The cloud is only the picture and the source of the
 * sound: without it the drawing helpers return early, while TileRain is still switched on and off
 * on schedule.
 */
#include "game/behaviours/RainCloud.h"

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/AudioAccess.h"
#include "game/behaviours/TileRain.h"
#include "game/play/GameManager.h"
#include "game/playfield/TileSpawner.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(RainCloud);

void RainCloud::Start() {
  rain = gameObject()->AddComponent<TileRain>();
  rain->SetEnabled(false);
  GameManager* gm = GameManager::Instance();
  if (gm && gm->level && Assets::HasTemplate(cloudTemplate)) {
    // Columns start at x = 0, so a field 7 wide has its middle 3 pitches along.
    const float w = static_cast<float>(gm->level->fieldSize.x);
    const float f = gm->FieldHeight();
    // Behind the requirement counters, over the middle of the field.
    cloud = Assets::Instantiate(cloudTemplate, {0.5f * TileSpawner::columnPitch * (w - 1), f + 3, 3}, Quat::Identity());
  } else {
    Log::Warning("RainCloud: no cloud template " + cloudTemplate);
  }
  Darken(0);
  ShowRain(false);
  StartRoutine(Showers());
}

bool RainCloud::Raining() const { return rain && rain->enabled(); }

void RainCloud::Darken(float share) {
  GameObject* c = cloud.Get();
  if (!c) return;
  if (auto* sr = c->GetComponent<SpriteRenderer>()) {
    // Share 0 is white at 0.75 opacity; share 1 is grey 0.4, with blue at 0.45, fully opaque.
    const float v = 1 - 0.6f * share;
    sr->color = Color{v, v, v + 0.05f * share, 0.75f + 0.25f * share};
  }
}

void RainCloud::ShowRain(bool on) {
  GameObject* c = cloud.Get();
  Transform* rainfall = c ? c->transform().Find("Rain") : nullptr;
  if (!rainfall) return;
  rainfall->gameObject()->SetActive(on);
  if (!on) return;
  for (int i = 0; i < rainfall->ChildCount(); ++i)
    if (auto* fx = rainfall->GetChild(i)->gameObject()->GetComponent<ParticleEffect>()) fx->Play();
}

Routine RainCloud::Showers() {
  for (;;) {
    // Counted from the end of the last shower: with the default times, downpours start roughly
    // 18.4 to 28.4 seconds apart.
    co_await WaitForSeconds(Random::Range(showerWaitMin, showerWaitMax));
    Log::Info("RainCloud: the sky darkens");
    if (GameObject* c = cloud.Get()) AudioAccess::Play(AudioAccess::SourceOn(c, false));
    for (float t = 0; t < warningSec; t += Time::deltaTime) {
      Darken(t / warningSec);
      co_await NextFrame();
    }
    // The loop ends before its share reaches 1, so full darkness is set here.
    Darken(1);
    Log::Info("RainCloud: rain");
    ShowRain(true);
    // The reference is looked up again after each wait, as the component may have gone meanwhile.
    if (TileRain* r = rain.Get()) r->SetEnabled(true);
    co_await WaitForSeconds(showerSec);
    if (TileRain* r = rain.Get()) r->SetEnabled(false);
    Log::Info("RainCloud: the rain stops");
    // The drops stay visible for a second after TileRain has stopped.
    co_await WaitForSeconds(1);
    ShowRain(false);
    Darken(0);
  }
}

}  // namespace velmora
