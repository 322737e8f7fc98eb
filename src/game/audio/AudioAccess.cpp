/*
 * Two sets of definitions for the same functions, with the build choosing one. If the engine's
 * source and mixer headers can both be found, the calls forward to them; otherwise stubs that
 * include neither take their place. Callers compile unchanged and can ask Available which set they
 * got. No state is kept here, so a caller fetches a source with SourceOn and hands it back to the
 * other functions. The forwarding set answers a null source just as the stubs answer any source,
 * so code that copes with a missing source also copes with a missing engine.
 */
#include "game/audio/AudioAccess.h"

#include "engine/GameObject.h"

#if __has_include("engine/audio/AudioSource.h") && __has_include("engine/audio/AudioMixer.h")
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
// One header alone is not enough: the macro stays undefined and the stubs are built.
#define VELMORA_GAME_AUDIO 1
#endif

namespace velmora {

#ifdef VELMORA_GAME_AUDIO

bool AudioAccess::Available() { return true; }
Ref<AudioSource> AudioAccess::RefTo(AudioSource* s) { return Ref<AudioSource>(s); }

AudioSource* AudioAccess::SourceOn(GameObject* obj, bool addIfMissing) {
  if (!obj) return nullptr;
  AudioSource* s = obj->GetComponent<AudioSource>();
  if (!s && addIfMissing) s = obj->AddComponent<AudioSource>();
  return s;
}

float AudioAccess::Volume(const AudioSource* s) { return s ? s->volume : 0; }
void AudioAccess::SetVolume(AudioSource* s, float v) {
  if (s) s->volume = v;
}
// The fallback is 1, not 0 as for the volume, because 1 is the neutral pitch.
float AudioAccess::Pitch(const AudioSource* s) { return s ? s->pitch : 1; }
void AudioAccess::SetPitch(AudioSource* s, float p) {
  if (s) s->pitch = p;
}
bool AudioAccess::IsPlaying(const AudioSource* s) { return s && s->isPlaying(); }
float AudioAccess::PlaybackTime(const AudioSource* s) { return s ? s->time() : 0; }
const AudioClip* AudioAccess::Clip(const AudioSource* s) { return s ? s->clip : nullptr; }
// Changes the clip without starting it; a caller that wants to hear it calls Play afterwards, as
// MusicManager::Play does.
void AudioAccess::SetClip(AudioSource* s, const AudioClip* clip) {
  if (s) s->clip = clip;
}
void AudioAccess::SetLoop(AudioSource* s, bool loop) {
  if (s) s->loop = loop;
}
void AudioAccess::SetOutputMixer(AudioSource* s, const std::string& mixer) {
  if (s) s->outputMixer = AudioMixer::Get(mixer);
}
void AudioAccess::Play(AudioSource* s) {
  if (s) s->Play();
}
void AudioAccess::Stop(AudioSource* s) {
  if (s) s->Stop();
}
// The clip is checked too, so an effect whose clip field was left unset is simply silent.
void AudioAccess::PlayOneShot(AudioSource* s, const AudioClip* clip) {
  if (s && clip) s->PlayOneShot(clip, 1.0f);
}
bool AudioAccess::SetMixerDecibels(const std::string& mixer, const std::string& parameter, float db) {
  AudioMixer* m = AudioMixer::Get(mixer);
  return m && m->SetFloat(parameter, db);
}
// The empty result keeps a failed lookup apart from a real reading. Returning the initial 0
// instead would look like full level, since 0 dB is a gain of 1.
std::optional<float> AudioAccess::MixerDecibels(const std::string& mixer, const std::string& parameter) {
  AudioMixer* m = AudioMixer::Get(mixer);
  float v = 0;
  if (!m || !m->GetFloat(parameter, v)) return std::nullopt;
  return v;
}

#else

bool AudioAccess::Available() { return false; }
Ref<AudioSource> AudioAccess::RefTo(AudioSource*) { return {}; }
AudioSource* AudioAccess::SourceOn(GameObject*, bool) { return nullptr; }
float AudioAccess::Volume(const AudioSource*) { return 0; }
void AudioAccess::SetVolume(AudioSource*, float) {}
float AudioAccess::Pitch(const AudioSource*) { return 1; }
void AudioAccess::SetPitch(AudioSource*, float) {}
bool AudioAccess::IsPlaying(const AudioSource*) { return false; }
float AudioAccess::PlaybackTime(const AudioSource*) { return 0; }
const AudioClip* AudioAccess::Clip(const AudioSource*) { return nullptr; }
void AudioAccess::SetClip(AudioSource*, const AudioClip*) {}
void AudioAccess::SetLoop(AudioSource*, bool) {}
void AudioAccess::SetOutputMixer(AudioSource*, const std::string&) {}
void AudioAccess::Play(AudioSource*) {}
void AudioAccess::Stop(AudioSource*) {}
void AudioAccess::PlayOneShot(AudioSource*, const AudioClip*) {}
bool AudioAccess::SetMixerDecibels(const std::string&, const std::string&, float) { return false; }
std::optional<float> AudioAccess::MixerDecibels(const std::string&, const std::string&) { return std::nullopt; }

#endif

}  // namespace velmora
