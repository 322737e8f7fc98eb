/*
 * Plays the short effects through one source on the manager's own object and carries the volume
 * settings to the mixers. Awake settles which instance is live; Start then fetches the source and
 * applies the stored volumes, so an effect asked for before Start is silent. The effect methods
 * all end in PlayOnce.
 */
#include "game/audio/AudioManager.h"

#include <cmath>
#include <cstdio>

#include "engine/SingleInstance.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "game/audio/AudioAccess.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(AudioManager);

Ref<AudioManager> AudioManager::_instance;

AudioManager* AudioManager::Instance() { return _instance.Get(); }

// A volume of 1 gives 0 dB, 0.75 about -2.5 dB and 0.5 about -6 dB. There is no upper limit: a
// volume above 1 comes out as a positive gain.
float AudioManager::ToDecibels(float volume) {
  // 10^(-80/20): anything quieter than the mixer's floor is silence, and log10(0) is -inf.
  constexpr float floorVolume = 1e-4f;
  // Negated on purpose: a comparison with NaN is false, so NaN returns here, while "volume <=
  // floorVolume" would let it through to log10.
  if (!(volume > floorVolume)) return silenceDecibels;
  return 20.0f * std::log10(volume);
}

float AudioManager::MusicVolume() const { return Prefs::GetFloat(prefMusicVolume, defaultVolume); }

// The preference keeps the plain volume and only the mixer gets decibels, so the getter needs no
// conversion back. The setting is stored even if the mixer cannot be found.
void AudioManager::SetMusicVolume(float v) {
  Prefs::SetFloat(prefMusicVolume, v);
  AudioAccess::SetMixerDecibels(musicMixer, "MusicVolume", ToDecibels(v));
}

float AudioManager::SoundVolume() const { return Prefs::GetFloat(prefSoundVolume, defaultVolume); }

void AudioManager::SetSoundVolume(float v) {
  Prefs::SetFloat(prefSoundVolume, v);
  AudioAccess::SetMixerDecibels(soundMixer, "SoundVolume", ToDecibels(v));
}

void AudioManager::Awake() {
  if (!ClaimSingleInstance(_instance, this)) {
    // Set before Destroy so that Start and OnDestroy, whenever they run on the duplicate, leave
    // the source and the preferences alone.
    duplicate_ = true;
    Destroy(this);
  }
}

void AudioManager::LoadDefaultClips() {
  // Only null fields are looked up: clips assigned earlier stay, and another call retries just
  // those still unset.
  auto fill = [](const AudioClip*& field, const char* name) {
    if (!field) field = Assets::GetClip(name);
  };
  fill(stoneCollision, "stoneCollision");
  fill(startGame, "startGame");
  fill(timeOut, "timeOut");
  fill(buttonClick, "buttonClick");
  fill(greenButtonClick, "greenButtonClick");
  fill(levelSelected, "levelSelected");
  fill(coinCollect, "coinCollect");
  fill(tilePulled, "tilePulled");
  fill(requirementCollected, "requirementCollected");
  fill(explosion, "explosion");
  fill(wrong, "wrong");
  fill(bombPowerup, "bombPowerup");
}

void AudioManager::Start() {
  if (duplicate_) return;
  // No source is added if the object lacks one; source_ then stays empty and PlayOnce does
  // nothing.
  source_ = AudioAccess::RefTo(AudioAccess::SourceOn(gameObject(), false));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", MusicVolume());
  Log::Info(std::string("MUSICVOLUME: ") + buf);
  // Writing back the value just read is for the mixers, which have not been given the stored
  // levels yet. With nothing stored, this also saves the default.
  SetMusicVolume(MusicVolume());
  SetSoundVolume(SoundVolume());
}

void AudioManager::OnDestroy() {
  if (duplicate_) return;
  Prefs::Save();
}

AudioSource* AudioManager::source() const { return source_.Get(); }

void AudioManager::PlayOnce(const AudioClip* clip) {
  if (AudioSource* s = source_.Get()) AudioAccess::PlayOneShot(s, clip);
}

void AudioManager::StoneCollision() {
  AudioSource* s = source_.Get();
  // Many stones touch at once when the field settles; one click per 0.1 s is plenty.
  if (s && (!AudioAccess::IsPlaying(s) || AudioAccess::PlaybackTime(s) > 0.1f)) PlayOnce(stoneCollision);
}

void AudioManager::StartGame() { PlayOnce(startGame); }
void AudioManager::TimeOut() { PlayOnce(timeOut); }
void AudioManager::ButtonClick() { PlayOnce(buttonClick); }
void AudioManager::GreenButtonClick() { PlayOnce(greenButtonClick); }
void AudioManager::LevelSelected() { PlayOnce(levelSelected); }
void AudioManager::CoinCollected() { PlayOnce(coinCollect); }
void AudioManager::TilePulled() { PlayOnce(tilePulled); }
void AudioManager::RequirementCollected() { PlayOnce(requirementCollected); }
void AudioManager::Explosion() { PlayOnce(explosion); }
void AudioManager::Wrong() { PlayOnce(wrong); }
void AudioManager::BombPowerup() { PlayOnce(bombPowerup); }

}  // namespace velmora
