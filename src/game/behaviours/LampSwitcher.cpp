/*
 * Runs the storm as three separate strands: the music swap in Awake and OnDestroy, the lamps
 * switched by Update's timer, and the Thunder routine that Start launches. Start also builds the
 * ring of lamps and hides the bright background, which Lightning then shows for each flash.
 * Objects are held through Ref and looked up at each use, so one that has gone is skipped.
 */
#include "game/behaviours/LampSwitcher.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "game/audio/AudioAccess.h"
#include "game/audio/MusicManager.h"
#include "game/play/GameManager.h"
#include "game/playfield/TileSpawner.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(LampSwitcher);

void LampSwitcher::Awake() {
  MusicManager* music = MusicManager::Instance();
  if (!music) return;
  // Read before Play replaces it. The saved clip may be null, so musicChanged_, not the clip,
  // tells OnDestroy whether there is something to restore.
  originalMusic = AudioAccess::Clip(music->MusicSource());
  music->Play(music->stormBackground);
  musicChanged_ = true;
}

void LampSwitcher::OnDestroy() {
  if (!musicChanged_) return;
  if (MusicManager* music = MusicManager::Instance()) music->Play(originalMusic);
}

void LampSwitcher::Start() {
  RingTheField();
  lastChange = static_cast<float>(Time::time);
  if (GameObject* bg = background.Get()) bg->SetActive(false);
  StartRoutine(Thunder());
}

void LampSwitcher::RingTheField() {
  // The level controller starts first in the scene and has read the level by now.
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->level) {
    Log::Warning("LampSwitcher: no level to ring");
    return;
  }
  if (!Assets::HasTemplate(spotLightTemplate)) {
    Log::Warning("LampSwitcher: no lamp template " + spotLightTemplate);
    return;
  }
  const int w = gm->level->fieldSize.x, h = gm->level->fieldSize.y;
  auto lamp = [this](Vec3 p, Vec3 euler) {
    if (GameObject* g = Assets::Instantiate(spotLightTemplate, p, Quat::Euler(euler))) lamps.emplace_back(g);
  };
  // Two lamps per column, below and above the field, then two per row at its sides: a 7 by 8 field
  // gets 2 * (7 + 8) = 30 if every one is created.
  for (int i = 0; i < w; ++i) {
    const float x = TileSpawner::columnPitch * static_cast<float>(i);
    lamp({x, -1, -0.5f}, {-75, 0, 0});
    lamp({x, static_cast<float>(h + 1), -0.5f}, {75, 0, 0});
  }
  for (int i = 0; i < h; ++i) {
    const float y = static_cast<float>(i) + 0.5f;
    lamp({-1.5f, y, -0.5f}, {0, 75, -90});
    lamp({TileSpawner::columnPitch * static_cast<float>(w) + 0.5f, y, -0.5f}, {0, -75, 90});
  }
  Log::Info("LampSwitcher: " + std::to_string(lamps.size()) + " lamps");
}

void LampSwitcher::Update() {
  const float now = static_cast<float>(Time::time);
  if (now - lastChange <= changeTimeSec) return;
  lastChange = now;
  // Each lamp draws for itself from 0 to 99, so 0 percent turns them all off, 100 all on, and 50
  // about half.
  for (auto& ref : lamps)
    if (GameObject* g = ref.Get()) g->SetActive(Random::Range(0, 100) < lampsOnPercent);
}

void LampSwitcher::Lightning(bool state) {
  if (GameObject* bg = background.Get()) bg->SetActive(state);
  if (GameObject* light = lightningDirectionalLight.Get()) light->SetActive(state);
}

Routine LampSwitcher::Thunder() {
  co_await WaitForSeconds(Random::Range(thunderWaitMin, thunderWaitMax));
  for (;;) {
    // The lowest draw is 1, so the first flash is certain. A second follows on a 2 or 3, a third
    // only on a 3, giving one, two or three flashes odds of 3/9, 4/9 and 2/9. No draw exceeds 3,
    // which ends the loop.
    int flashes = 0;
    // A fresh draw before each flash: one flash a third of the time, three only now and then.
    while (flashes < Random::Range(1, 4)) {
      Lightning(true);
      co_await WaitForSeconds(0.2f);
      Lightning(false);
      co_await WaitForSeconds(0.1f);
      ++flashes;
    }
    co_await WaitForSeconds(Random::Range(0.5f, 2.0f));
    Log::Info("LampSwitcher: thunder");
    // Plays the clip already set on this object's source; without a source the round passes
    // silently and the routine goes on.
    AudioAccess::Play(AudioAccess::SourceOn(gameObject(), false));
    co_await WaitForSeconds(Random::Range(thunderWaitMin, thunderWaitMax));
  }
}

}  // namespace velmora
