/*
 * Runs two things side by side: Update places the picture by the share of the voice-over already
 * played, while the Finish routine waits out its length, fades the picture and leaves. Finish and
 * Skip both end in LoadMap, which acts only once.
 */
#include "game/navigation/Intro.h"

#include <algorithm>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "game/navigation/Boot.h"
#include "game/play/GameHooks.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Intro);

namespace {
// The voice-over's length in seconds (0 when it has none or it cannot be read).
float VoiceLength(const AudioSource* voice) {
  if (!voice || !voice->clip) return 0;
  AudioSystem* sys = AudioSystem::Current();
  const float length = sys ? sys->ClipLength(voice->clip) : voice->clip->length;
  return length > 0 ? length : 0;
}
}  // namespace

void Intro::Start() {
  if (voice) voice->Play();
  StartRoutine(Finish());
}

void Intro::Update() {
  if (!image) return;
  const float length = VoiceLength(voice.Get());
  const float p = length > 0 ? voice->time() / length : 0;
  // At 0, before the voice has moved or with no length known, the picture stays put; edges 0 and
  // -400 with p 0.25 give x -100.
  if (p > 0) {
    const float x = static_cast<float>(imageLeftEdge) +
                    static_cast<float>(imageRightEdge - imageLeftEdge) * std::min(p, 1.0f);
    // An overlay picture is placed by its layout, which rewrites the transform every frame.
    if (UIRect* rect = image->GetComponent<UIRect>())
      rect->anchoredPosition = {x, 0};
    else
      image->transform().SetLocalPosition({x, 0, 0});
  }
}

Routine Intro::Finish() {
  // One second beyond the voice-over; with no voice the wait is just that second. The fade then
  // takes about one more.
  co_await WaitForSeconds(VoiceLength(voice.Get()) + 1);
  float alpha = 1;
  while (alpha >= 0) {
    if (image) image->color = Color{1, 1, 1, alpha};
    co_await NextFrame();
    alpha -= Time::deltaTime;
  }
  LoadMap();
}

void Intro::Skip() {
  Log::Info("Intro skipped");
  if (voice) voice->Stop();
  LoadMap();
}

void Intro::LoadMap() {
  // Skip does not stop the Finish routine, which may still arrive here, so the later call is
  // dropped.
  if (leaving_) return;
  leaving_ = true;
  Prefs::SetInt(Boot::introSeenKey, 1);
  if (!GameHooks::LoadThroughLoadingScreen("LevelSelect")) SceneManager::LoadScene("LevelSelect");
}

}  // namespace velmora
