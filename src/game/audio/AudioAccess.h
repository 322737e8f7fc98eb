#pragma once
// The game's few calls into the engine's sound sources and mixers, in one place. Every call
// tolerates a null source; without a sound engine they do nothing and read as silent.
#include <optional>
#include <string>

#include "engine/Assets.h"
#include "engine/Ref.h"

namespace velmora {

class AudioSource;
class GameObject;

class AudioAccess {
 public:
  // The source on obj, added when missing (null without a sound engine).
  static AudioSource* SourceOn(GameObject* obj, bool addIfMissing);
  static bool Available();
  static Ref<AudioSource> RefTo(AudioSource* s);

  static float Volume(const AudioSource* s);
  static void SetVolume(AudioSource* s, float v);
  static float Pitch(const AudioSource* s);
  static void SetPitch(AudioSource* s, float p);
  static bool IsPlaying(const AudioSource* s);
  // Play position in seconds.
  static float PlaybackTime(const AudioSource* s);
  static const AudioClip* Clip(const AudioSource* s);
  static void SetClip(AudioSource* s, const AudioClip* clip);
  static void SetLoop(AudioSource* s, bool loop);
  static void SetOutputMixer(AudioSource* s, const std::string& mixer);
  static void Play(AudioSource* s);
  static void Stop(AudioSource* s);
  static void PlayOneShot(AudioSource* s, const AudioClip* clip);

  // Named volume parameters of the mixers, in decibels.
  static bool SetMixerDecibels(const std::string& mixer, const std::string& parameter, float db);
  static std::optional<float> MixerDecibels(const std::string& mixer, const std::string& parameter);
};

}  // namespace velmora
