#pragma once
// Plays AudioSources. With a sound device it mixes through SDL2_mixer (Mix_OpenAudio,
// 44.1 kHz stereo, 32 channels so effects do not cut each other off; a streamed source plays
// on the mixer's one music stream, read from its file as it goes). Headless, or when no device can be opened (then
// with exactly one warning, "No sound device: playing silently (...)"), it runs silent: every
// source still keeps its play position and playing flag, clip lengths read from WAV headers.
//
// Clips are loaded on first play and cached for the run (AudioClip::length is filled in then):
// decoded whole for channels, or opened for streaming.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/World.h"

namespace velmora {

struct AudioClip;
class AudioSource;

class AudioSystem : public EngineSystem {
 public:
  // silent: never open a device.
  explicit AudioSystem(bool silent);
  ~AudioSystem() override;

  static AudioSystem* Current();
  // A sound device is open.
  bool HasDevice() const { return device_; }
  int ChannelCount() const { return channels_; }
  // Voices playing right now, over all sources (tests, diagnostics).
  int ActiveVoices() const;
  // The clip on the music stream now, or null (tests, diagnostics).
  const AudioClip* StreamingClip() const;
  // Bytes of decoded sound held for channels, clips and pitch copies (tests, diagnostics).
  size_t DecodedBytes() const;

  // While the window is away (unfocused or minimised) every voice holds still where it is and
  // what starts meanwhile waits; everything goes on from there when the window is back.
  void SetSuspended(bool on);
  bool Suspended() const { return suspended_; }

  // Advances positions, ends finished voices and applies volume, pan and pitch.
  void EndFrame() override;

  // Clip length in seconds, loading it if needed; negative when it cannot be loaded.
  float ClipLength(const AudioClip* clip, bool streamed = false);

  // For tests: the open call used instead of Mix_OpenAudio (answers success).
  static void SetDeviceOpenerForTests(bool (*opener)(std::string& error));

  // Pitch is played in quarter-tone steps; this is the rate a pitch is played at.
  static float QuantisedPitch(float pitch);

 private:
  friend class AudioSource;
  struct ClipData;
  struct ChannelState;
  struct StreamState {
    long serial = 0;  // voice on the stream; 0 when none
    const AudioClip* clip = nullptr;
    float gain = -1;
  };
  // The channel number of a voice on the music stream.
  static constexpr int kStreamChannel = -2;
  void Register(AudioSource* s);
  void Unregister(AudioSource* s);
  // Starts a channel for a voice at its position; -1 when silent or no channel is free.
  int StartChannel(const AudioClip* clip, float position, bool loop, int step, long serial);
  // Starts the music stream for a voice; kStreamChannel, or -1 when silent.
  int StartStream(const AudioClip* clip, float position, bool loop, long serial);
  void StopChannel(int channel, long serial);
  void ApplyGain(int channel, long serial, float gain, float pan);
  long NextSerial() { return ++serial_; }
  ClipData* Load(const AudioClip* clip, bool streamed);
  std::shared_ptr<std::vector<unsigned char>> Variant(ClipData& d, int step);
  void Update(AudioSource& s, float dt);

  bool device_ = false;
  bool suspended_ = false;
  int channels_ = 0;
  long serial_ = 0;
  std::vector<AudioSource*> sources_;
  std::unordered_map<const AudioClip*, std::unique_ptr<ClipData>> clips_;
  std::vector<std::unique_ptr<ChannelState>> channelState_;
  StreamState stream_;
  int freq_ = 0, outChannels_ = 0, frameBytes_ = 0;
  bool canResample_ = false;
  bool warnedChannels_ = false;
};

}  // namespace velmora
