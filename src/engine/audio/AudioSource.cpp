/*
 * Keeps a list of voices, at most one of them the main clip and the rest one-shots, and starts or
 * stops a channel of the current AudioSystem for each. Play and PlayOneShot add a voice and hand
 * it to StartVoice, which registers the source on first use. The list itself is the playing state,
 * so a voice without a channel still counts. With no AudioSystem, voices are still listed but get
 * no channel or serial.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(AudioSource);

AudioSource::AudioSource() = default;

// Unregistering keeps the system from holding a pointer to a destroyed source.
AudioSource::~AudioSource() {
  if (registered_)
    if (AudioSystem* sys = AudioSystem::Current()) {
      for (auto& v : voices_) StopVoice(v);
      sys->Unregister(this);
    }
}

// A Play made before Start is left running rather than restarted.
void AudioSource::Start() {
  if (playOnAwake && clip && !isPlaying()) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

float AudioSource::EffectiveGain() const {
  if (mute) return 0;
  float g = std::clamp(volume, 0.0f, 1.0f);
  if (outputMixer) g *= outputMixer->gain();
  return g;
}

void AudioSource::StartVoice(Voice& v) {
  AudioSystem* sys = AudioSystem::Current();
  if (!sys) return;
  if (!registered_) {
    sys->Register(this);
    registered_ = true;
  }
  // Every start takes a new serial, so a seek also moves the clip to the end of the PlayingClips
  // order.
  v.serial = sys->NextSerial();
  float rate = AudioSystem::QuantisedPitch(pitch);
  // An octave is 24 quarter tones: rate 2 gives step 24, rate 1 gives 0 and rate 0.5 gives -24.
  v.step = static_cast<int>(std::lround(std::log2(rate) * 24));
  v.channel = v.streamed ? sys->StartStream(v.clip, v.position, v.looping, v.serial)
                         : sys->StartChannel(v.clip, v.position, v.looping, v.step, v.serial);
  sys->ApplyGain(v.channel, v.serial, EffectiveGain() * v.scale, panStereo);
}

// Only the channel is released; the voice stays listed with its position, which SetTime relies on.
// Callers that end a voice must remove it themselves.
void AudioSource::StopVoice(Voice& v) {
  if (AudioSystem* sys = AudioSystem::Current(); sys && registered_) sys->StopChannel(v.channel, v.serial);
  v.channel = -1;
}

void AudioSource::Play() {
  if (!clip) {
    Log::Warning("AudioSource on " + gameObject()->name + ": no clip to play");
    return;
  }
  if (!IsActiveAndEnabled()) {
    Log::Warning("AudioSource on " + gameObject()->name + ": cannot play while disabled");
    return;
  }
  // Channels are stopped before the erase because the voice holds the only channel number kept
  // here. One-shots play on.
  for (auto& v : voices_)
    if (v.main) StopVoice(v);
  std::erase_if(voices_, [](const Voice& v) { return v.main; });
  AudioSystem* sys = AudioSystem::Current();
  float length = sys ? sys->ClipLength(clip, streamed) : clip->length;
  // The previous main clip is already gone by now, so a failed load leaves it stopped.
  if (length < 0) return;  // the loader has said why
  Voice v;
  v.clip = clip;
  v.length = length;
  v.main = true;
  v.looping = loop;
  v.streamed = streamed;
  voices_.push_back(v);
  // Starts the stored element, not the local copy, so the channel, step and serial are kept in the
  // list.
  StartVoice(voices_.back());
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("AudioSource on " + gameObject()->name + ": PlayOneShot without a clip");
    return;
  }
  if (!IsActiveAndEnabled()) {
    Log::Warning("AudioSource on " + gameObject()->name + ": cannot play while disabled");
    return;
  }
  AudioSystem* sys = AudioSystem::Current();
  float length = sys ? sys->ClipLength(oneShot) : oneShot->length;
  if (length < 0) return;
  Voice v;
  v.clip = oneShot;
  v.length = length;
  // A negative scale becomes silence, but values above 1 pass through.
  v.scale = std::max(0.0f, volumeScale);
  voices_.push_back(v);
  StartVoice(voices_.back());
}

void AudioSource::Stop() {
  for (auto& v : voices_) StopVoice(v);
  voices_.clear();
}

bool AudioSource::isPlaying() const { return !voices_.empty(); }

std::vector<const AudioClip*> AudioSource::PlayingClips() const {
  std::vector<const Voice*> order;
  for (auto& v : voices_) order.push_back(&v);
  std::sort(order.begin(), order.end(), [](const Voice* a, const Voice* b) { return a->serial < b->serial; });
  std::vector<const AudioClip*> out;
  for (const Voice* v : order) out.push_back(v->clip);
  return out;
}

float AudioSource::time() const {
  const Voice* newest = nullptr;
  for (auto& v : voices_) {
    if (v.main) return v.position;
    if (!newest || v.serial > newest->serial) newest = &v;
  }
  return newest ? newest->position : 0;
}

void AudioSource::SetTime(float seconds) {
  for (auto& v : voices_) {
    if (!v.main) continue;
    StopVoice(v);
    v.position = std::clamp(seconds, 0.0f, v.length);
    StartVoice(v);
  }
}

}  // namespace velmora
