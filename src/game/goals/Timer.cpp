/*
 * Runs a level's countdown and what depends on it: the star rating, the hourglass picture and the
 * cross-fade from level music to hurry-up music. Events start and stop the clock, and Update works
 * each frame from time (left) and totalTime (full), where a totalTime of 0 means an untimed level.
 * When time runs out, Update stops the clock and emits the timeout; ContinuePlay sets a timed
 * level going again with 30 seconds. Start must have read the level music's volume before that
 * volume can be restored.
 */
#include "game/goals/Timer.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioAccess.h"
#include "game/audio/MusicManager.h"
#include "game/dialogs/ContinueDialog.h"
#include "game/dialogs/Motion.h"
#include "game/play/EventDispatcher.h"
#include "game/play/Level.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Timer);

namespace {
// to_string gives six decimals; the trailing zeros go, then a bare point: 2.500000 becomes 2.5 and
// 30.000000 becomes 30.
std::string Num(float v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
}  // namespace

AudioSource* Timer::LevelMusic() const {
  MusicManager* m = MusicManager::Instance();
  return m ? m->MusicSource() : nullptr;
}

void Timer::RestoreLevelMusic() { AudioAccess::SetVolume(LevelMusic(), originalMusicVolume); }

void Timer::Awake() {
  EventDispatcher::StartTimer.Subscribe(this, &Timer::StartTimer);
  EventDispatcher::StopTimer.Subscribe(this, &Timer::StopTimer);
  ContinueDialog::ContinuePlay.Subscribe(this, &Timer::Continued);
}

void Timer::OnDestroy() {
  // Before Start has run, originalMusicVolume does not hold the music's real volume, so it must
  // not be applied.
  if (started_) RestoreLevelMusic();
  EventDispatcher::StartTimer.Unsubscribe(this, &Timer::StartTimer);
  EventDispatcher::StopTimer.Unsubscribe(this, &Timer::StopTimer);
  ContinueDialog::ContinuePlay.Unsubscribe(this, &Timer::Continued);
}

void Timer::Start() {
  started_ = true;
  if (AudioSource* music = LevelMusic()) originalMusicVolume = AudioAccess::Volume(music);
  timeIsShortMusic = AudioAccess::RefTo(AudioAccess::SourceOn(gameObject(), false));
  if (!image)
    if (Transform* t = transform().Find("Hourglass")) image = t->gameObject()->GetComponent<Image>();
  if (!freezeImage)
    if (Transform* t = transform().Find("FreezeImage")) freezeImage = t->gameObject()->GetComponent<Image>();
  if (totalTime != 0) {
    if (freezeImage) freezeImage->SetEnabled(true);
  } else if (image) {
    image->SetEnabled(false);
  }
}

void Timer::StartTimer(int seconds) {
  if (freezeImage) freezeImage->SetEnabled(false);
  if (image) image->SetEnabled(true);
  int extra = 0;
  if (PlayerData* pd = PlayerData::Instance())
    if (const Powerup* item = Powerup::Load("Powerups/Timer1second")) extra = pd->GetPowerupBuyCount(item->prefsKey);
  Log::Info("Timer.StartTimer " + std::to_string(seconds) + " extra seconds from shopped item: " + std::to_string(extra));
  // Tests seconds without extra: bought seconds do not turn an untimed level into a timed one.
  if (seconds <= 0) {
    time = totalTime = 0;
    running = false;
    gameObject()->SetActive(false);
    return;
  }
  running = true;
  time = totalTime = static_cast<float>(seconds + extra);
}

void Timer::StopTimer() {
  Log::Info("STOPTIMER");
  AudioSource* s = timeIsShortMusic.Get();
  AudioAccess::SetVolume(s, 0);
  AudioAccess::Stop(s);
  running = false;
}

void Timer::Continued() {
  if (totalTime <= 0) return;
  // nearbyint rounds halves to even in the default rounding mode.
  StartTimer(static_cast<int>(std::nearbyint(totalTime)));
  // Must follow StartTimer, which fills the clock to totalTime; the stars are still measured
  // against the full time.
  time = 30;
}

// The countdown is not halted: time gains the seconds and goes on falling. With 40 left, a freeze
// of 10 gives 50, and ten seconds later 40 are left again. freezeSeconds only times the freeze
// picture, and repeated freezes add up.
void Timer::FreezeSeconds(int seconds) {
  time += static_cast<float>(seconds);
  freezeSeconds += static_cast<float>(seconds);
  if (freezeImage) freezeImage->SetEnabled(true);
  Log::Info("FREEZING timer, freezeseconds: " + Num(freezeSeconds));
}

// With 60 seconds in all, 30 or more left give three stars, 15 up to 30 two, and less than 15 one.
int Timer::Stars() const {
  if (totalTime == 0) return 3;
  float p = time / totalTime * 100;
  if (p < 25) return 1;
  if (p < 50) return 2;
  return 3;
}

void Timer::Update() {
  const float dt = Time::deltaTime;
  int stars = Stars();
  for (size_t i = 0; i < starObjects.size(); ++i) {
    GameObject* star = starObjects[i].Get();
    if (!star) continue;
    star->SetActive(static_cast<int>(i) < stars);
    star->transform().Rotate({0, 0, 100 * dt * Motion::Share()});
  }
  if (!running || held || totalTime == 0) return;

  time -= dt;
  if (time <= 0) {
    time = 0;
    // Clears running, so later frames return early and the timeout is not emitted again until the
    // clock is restarted.
    StopTimer();
    RestoreLevelMusic();
    EventDispatcher::EmitTimeOut();
  }
  if (freezeSeconds > 0) {
    freezeSeconds -= dt;
    Log::Info("FREEZE timer, remaining seconds: " + Num(freezeSeconds));
    if (freezeSeconds <= 0) {
      if (freezeImage) freezeImage->SetEnabled(false);
      freezeSeconds = 0;
    }
  }
  if (totalTime <= 0) return;
  float used = (totalTime - time) / totalTime;
  if (used >= speedupMusicStart) {
    AudioSource* shortMusic = timeIsShortMusic.Get();
    // Not after running out in this very frame: a stopped clock keeps its music stopped.
    if (running && shortMusic && !AudioAccess::IsPlaying(shortMusic)) AudioAccess::Play(shortMusic);
    float u = totalTime - time;
    float s = speedupMusicStart * totalTime;
    // With totalTime 100, speedupMusicStart 0.75 and fadeDuration 5, x goes from 0 to 1 as the
    // used time goes from 75 to 80.
    if (fadeDuration > 0 && s <= u && u <= s + fadeDuration) {
      float x = (u - s) / fadeDuration;
      AudioAccess::SetVolume(LevelMusic(), (1 - x) * originalMusicVolume);
      AudioAccess::SetVolume(shortMusic, x);
    }
    // Climbs from 1 at speedupMusicStart to speedupMusicFactor when the time is used up;
    // speedupMusicStart must stay below 1 for the division.
    float pitch = (used - speedupMusicStart) / (1 - speedupMusicStart) * (speedupMusicFactor - 1) + 1;
    AudioAccess::SetPitch(shortMusic, pitch);
    if (Image* img = image.Get()) {
      // f runs from 0 to 1 within each second, so the picture jumps large and dim, then shrinks
      // and brightens.
      float f = static_cast<float>(Time::time - std::floor(Time::time));
      img->transform().SetLocalScale(Vec3::One() * (1 + (1 - f) * Motion::Share()));
      float g = f * 0.5f + 0.5f;
      img->color = Color{g, g, g, g};
    }
  }
  if (!timerPhases.empty())
    if (Image* img = image.Get()) {
      int n = static_cast<int>(timerPhases.size());
      // used is 1 at the timeout and negative when a freeze lifts time above totalTime, hence the
      // clamp: four phases at 0.6 give index 2, at 1 index 3.
      int k = std::clamp(static_cast<int>(std::floor(used * static_cast<float>(n))), 0, n - 1);
      img->sprite = timerPhases[static_cast<size_t>(k)];
    }
}

}  // namespace velmora
