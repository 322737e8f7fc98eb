#pragma once
// A sound source component. It plays one clip (Play / Stop, with volume, pitch and loop read
// every frame while it plays) and any number of one-shots on top (PlayOneShot), each on a mixer
// channel of its own, through its outputMixer (none: straight to the output).
//
// isPlaying() is true while the clip or any one-shot plays. time() is the play position in
// seconds of the clip; when only one-shots play, that of the newest one-shot (so "time() > 0.1"
// means the latest effect started a while ago). Positions advance with unscaled time times the
// pitch, in headless runs exactly as with a sound device, so game logic behaves the same.
//
// Position: panStereo (-1 left .. 1 right) is applied; the 3D position is ignored.
// Streamed: the clip is read from its file as it plays instead of decoded whole (long music).
// One streamed clip sounds at a time: a newer one takes over and the older keeps its place in
// silence. A streamed clip ignores pitch and panStereo; one-shots are never streamed.
// Pitch: played by resampling the clip once per pitch step (quarter tones) and caching the
// result; a pitch change while playing restarts the clip at its position in the new rate.
#include <vector>

#include "engine/Component.h"

namespace velmora {

struct AudioClip;
class AudioMixer;
class AudioSystem;

class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate, > 0
  float panStereo = 0;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;  // plays clip before its first frame
  bool streamed = false;
  AudioMixer* outputMixer = nullptr;

  AudioSource();
  ~AudioSource() override;

  // Starts clip from the beginning (restarting it if it plays). No clip, or one that cannot be
  // loaded: a log line and nothing plays.
  void Play();
  void Stop();  // the clip and every one-shot
  // Plays a clip once on top of whatever plays, at volume × volumeScale; Stop ends it too.
  void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);

  bool isPlaying() const;
  // The clips playing now, the main clip and each one-shot, in the order they started
  // (tests, diagnostics).
  std::vector<const AudioClip*> PlayingClips() const;
  float time() const;
  // Seeks the clip (clamped to its length); ignored when the clip does not play.
  void SetTime(float seconds);

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Linear gain of everything this source plays (volume, mute, mixer), before one-shot scale.
  float EffectiveGain() const;

 private:
  friend class AudioSystem;
  struct Voice {
    const AudioClip* clip = nullptr;
    float position = 0;  // seconds into the clip
    float scale = 1;     // one-shot volume scale
    float length = 0;
    bool main = false;
    bool looping = false;
    bool streamed = false;
    int channel = -1;    // backend channel, -1 when silent
    int step = 0;        // quarter-tone pitch step the channel plays at
    long serial = 0;     // start order
  };
  void StartVoice(Voice& v);
  void StopVoice(Voice& v);
  std::vector<Voice> voices_;
  bool registered_ = false;
};

}  // namespace velmora
