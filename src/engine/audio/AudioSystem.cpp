/*
 * Turns the voices of registered sources into sound on SDL_mixer channels and its one music
 * stream, and keeps their timing with or without a device. Load fills a per-clip cache,
 * StartChannel and StartStream play from it, and EndFrame runs Update over each source to advance
 * positions, drop finished voices and restart channels. Positions are counted here from frame
 * time, not asked of the mixer, so a voice without a channel still ends on time. A voice's serial
 * ties it to its channel or the stream; calls carrying an outdated serial do nothing.
 */
#include "engine/audio/AudioSystem.h"

// Index: WAV header reading · device open/close · clip loading and pitch variants ·
// channels · per-frame voice update.

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/Assets.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

namespace velmora {

namespace {
AudioSystem* gCurrent = nullptr;
bool (*gOpener)(std::string&) = nullptr;
constexpr int kChannels = 32;
constexpr int kStepsPerOctave = 24;
// 4 octaves × 24 steps gives steps -96 to 96.
constexpr int kMaxStep = 4 * kStepsPerOctave;  // 1/16 .. 16 times the rate
// Counted per clip; Variant drops the least recently used copy beyond this.
constexpr size_t kVariantsKept = 4;

// ---- WAV header reading --------------------------------------------------------------------

std::uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

// Seconds of sound in a RIFF/WAVE file, from its fmt and data chunks; negative when the
// header cannot be read.
float WavLength(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4))
    return -1;
  // Zero means no fmt chunk has been read yet, so a data chunk that comes first is refused below.
  std::uint32_t byteRate = 0;
  for (;;) {
    unsigned char hdr[8];
    // A file that runs out of chunks before a data chunk ends here with -1.
    if (!in.read(reinterpret_cast<char*>(hdr), 8)) return -1;
    std::uint32_t size = U32(hdr + 4);
    if (!std::memcmp(hdr, "fmt ", 4)) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return -1;
      byteRate = U32(fmt + 8);
      // Skips what is left of the chunk plus the pad byte that RIFF adds after an odd size: for
      // size 18, 16 bytes are read and 2 skipped.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (!std::memcmp(hdr, "data", 4)) {
      if (byteRate == 0) return -1;
      // For 44.1 kHz 16-bit stereo the byte rate is 176400, so 441000 data bytes give 2.5 seconds.
      return static_cast<float>(double(size) / byteRate);
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
    if (!in) return -1;
  }
}

// Opens SDL audio first and the mixer on top. If the mixer fails, the subsystem is closed again,
// so a false answer leaves nothing open and the destructor has nothing to undo.
bool OpenDevice(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}
}  // namespace

// The two flag groups are independent because one clip may be both decoded for channels and opened
// as a stream. Each way is tried once; its failure is remembered, so later plays neither retry nor
// log again.
struct AudioSystem::ClipData {
  bool loaded = false, failed = false;  // decoded for channels
  float length = 0;
  Mix_Chunk* base = nullptr;
  bool opened = false, streamFailed = false;  // opened for the music stream
  float streamLength = 0;
  Mix_Music* music = nullptr;
  // Recently used pitch variants, newest last.
  std::vector<std::pair<int, std::shared_ptr<std::vector<unsigned char>>>> variants;
};

// The view's header points into samples it does not own: either the clip's base chunk, which lives
// until the system is destroyed, or a pitch variant, which keep holds alive even after the cache
// has dropped it.
struct AudioSystem::ChannelState {
  long serial = 0;  // voice that owns the channel; 0 when free
  Mix_Chunk* view = nullptr;  // our own chunk header over base or variant samples
  std::shared_ptr<std::vector<unsigned char>> keep;
  const AudioClip* clip = nullptr;
  int step = 0;
  bool restartLoop = false;  // a loop started mid-clip: loop from the start once it ends
  // Both start outside the normal ranges, so the first ApplyGain after a start writes volume and
  // pan instead of leaving the volume of the channel's previous sound.
  float gain = -1, pan = 2;
};

// ---- device open/close ---------------------------------------------------------------------

AudioSystem::AudioSystem(bool silent) {
  gCurrent = this;
  AudioMixer::ResetAll();
  if (silent) return;
  std::string error;
  bool ok = gOpener ? gOpener(error) : OpenDevice(error);
  if (!ok) {
    Log::Warning("No sound device: playing silently (" + error + ")");
    return;
  }
  // device_ stays false even when the double answers success, so the rest runs the silent path.
  if (gOpener) return;  // a test double: no real mixer behind it
  device_ = true;
  channels_ = Mix_AllocateChannels(kChannels);
  Uint16 format = 0;
  // Reads back the format the mixer really uses, since byte offsets and fallback lengths are
  // computed from it. Stereo 16-bit gives 2 × 16 / 8 = 4 bytes per frame.
  Mix_QuerySpec(&freq_, &format, &outChannels_);
  frameBytes_ = outChannels_ * int(SDL_AUDIO_BITSIZE(format) / 8);
  canResample_ = format == AUDIO_S16SYS;
  if (!canResample_) Log::Warning("Sound output format does not allow pitch changes; pitch stays 1");
  channelState_.resize(static_cast<size_t>(channels_));
  for (auto& c : channelState_) c = std::make_unique<ChannelState>();
}

AudioSystem::~AudioSystem() {
  // Channel numbers and the registered flag belong to this system, so sources still listed must
  // forget them.
  for (AudioSource* s : sources_) {
    for (auto& v : s->voices_) v.channel = -1;
    s->registered_ = false;
  }
  if (device_) {
    // Playback stops before any chunk is freed, and the mixer closes only after all chunks and
    // music are gone.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& c : channelState_)
      if (c->view) Mix_FreeChunk(c->view);
    for (auto& [clip, d] : clips_) {
      if (d->base) Mix_FreeChunk(d->base);
      if (d->music) Mix_FreeMusic(d->music);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // A newer system may already have made itself current; it must stay so.
  if (gCurrent == this) gCurrent = nullptr;
}

AudioSystem* AudioSystem::Current() { return gCurrent; }

void AudioSystem::SetDeviceOpenerForTests(bool (*opener)(std::string& error)) { gOpener = opener; }

// Counts voices without a channel too, as they are still playing by the clock.
int AudioSystem::ActiveVoices() const {
  int n = 0;
  for (AudioSource* s : sources_) n += static_cast<int>(s->voices_.size());
  return n;
}

const AudioClip* AudioSystem::StreamingClip() const { return stream_.serial ? stream_.clip : nullptr; }

size_t AudioSystem::DecodedBytes() const {
  size_t n = 0;
  for (auto& [clip, d] : clips_) {
    if (d->base) n += d->base->alen;
    for (auto& [step, samples] : d->variants) n += samples->size();
  }
  return n;
}

float AudioSystem::QuantisedPitch(float pitch) {
  // Zero, negative and NaN pitches all fail this comparison and get the lowest rate, which keeps
  // log2 within its domain.
  if (!(pitch > 0)) pitch = 1.0f / 16;
  // Pitch 1.5 gives 14.04, so step 14 and a rate of about 1.498; pitch 20 gives 104, clamped to
  // 96, a rate of 16.
  int step = std::clamp(int(std::lround(std::log2(pitch) * kStepsPerOctave)), -kMaxStep, kMaxStep);
  return std::exp2(float(step) / kStepsPerOctave);
}

// ---- clip loading and pitch variants -------------------------------------------------------

AudioSystem::ClipData* AudioSystem::Load(const AudioClip* clip, bool streamed) {
  auto& slot = clips_[clip];
  if (!slot) slot = std::make_unique<ClipData>();
  ClipData& d = *slot;
  // The decoders open the file by its name and would wait on a FIFO for a writer.
  if (!d.loaded && !d.opened) {
    std::string why;
    const int fd = Files::OpenRegular(clip->path, &why);
    if (fd < 0) {
      // A plain read failure goes on to the loader below, which logs it. For other reasons the
      // name must not reach a decoder, so both ways of loading are marked as tried and failed.
      if (why != "cannot be read") {
        Log::Warning("Cannot read sound clip " + clip->name + " from '" + clip->path + "': it " + why);
        d.loaded = d.opened = true;
        d.failed = d.streamFailed = true;
        return &d;
      }
    } else {
      ::close(fd);
    }
  }
  if (streamed && device_) {
    if (d.opened) return &d;
    d.opened = true;
    d.music = Mix_LoadMUS(clip->path.c_str());
    // The game times sounds by their files' own length, with a device or without, so that a
    // run and its replay on another machine (or headless) see the same.
    double length = d.music ? WavLength(clip->path) : -1;
    // Files without a readable WAV header fall back to the decoder's own duration; if that is not
    // positive either, the clip counts as failed.
    if (d.music && length <= 0) length = Mix_MusicDuration(d.music);
    if (!d.music || length <= 0) {
      Log::Warning("Cannot stream sound clip " + clip->name + " from '" + clip->path + "': " + Mix_GetError());
      d.streamFailed = true;
    } else {
      d.streamLength = float(length);
      const_cast<AudioClip*>(clip)->length = d.streamLength;
    }
    return &d;
  }
  // Headless, a streamed clip is known by its header alone, as any other.
  if (d.loaded) return &d;
  d.loaded = true;
  if (device_) {
    d.base = Mix_LoadWAV(clip->path.c_str());
    if (!d.base) {
      Log::Warning("Cannot load sound clip " + clip->name + " from '" + clip->path + "': " + Mix_GetError());
      d.failed = true;
    } else {
      d.length = WavLength(clip->path);
      // The decoded chunk is already in the output format, so bytes divided by bytes per second
      // give the length: 352800 / (44100 × 4) = 2 seconds.
      if (d.length < 0) d.length = float(double(d.base->alen) / (double(freq_) * frameBytes_));
    }
  } else {
    d.length = WavLength(clip->path);
    if (d.length < 0) {
      Log::Warning("Cannot read sound clip " + clip->name + " from '" + clip->path + "'");
      d.failed = true;
    }
  }
  // The clip is shared content; its length field is the backend's to fill.
  if (!d.failed) const_cast<AudioClip*>(clip)->length = d.length;
  return &d;
}

float AudioSystem::ClipLength(const AudioClip* clip, bool streamed) {
  if (!clip) return -1;
  ClipData* d = Load(clip, streamed);
  // Must choose by the same condition as Load, which fills the stream fields only when there is a
  // device.
  if (streamed && device_) return d->streamFailed ? -1 : d->streamLength;
  return d->failed ? -1 : d->length;
}

std::shared_ptr<std::vector<unsigned char>> AudioSystem::Variant(ClipData& d, int step) {
  for (size_t i = 0; i < d.variants.size(); ++i)
    if (d.variants[i].first == step) {
      // Moves the hit to the back as the most recently used: [a, b, c] with a hit on a becomes [b,
      // c, a].
      std::rotate(d.variants.begin() + long(i), d.variants.begin() + long(i) + 1, d.variants.end());
      return d.variants.back().second;
    }
  // Linear interpolation is plenty for short effects and a sped-up music loop.
  const double rate = std::exp2(double(step) / kStepsPerOctave);
  // Reading the samples as 16-bit holds because StartChannel asks for a variant only when
  // canResample_ is true.
  const auto* in = reinterpret_cast<const std::int16_t*>(d.base->abuf);
  const size_t ch = size_t(outChannels_);
  const size_t inFrames = d.base->alen / (ch * 2);
  const size_t outFrames = size_t(double(inFrames) / rate);
  auto out = std::make_shared<std::vector<unsigned char>>(outFrames * ch * 2);
  auto* o = reinterpret_cast<std::int16_t*>(out->data());
  for (size_t f = 0; f < outFrames; ++f) {
    // At step 24 the rate is 2, so output frame 3 takes input frame 6. At step -24 it is 0.5, so
    // frame 3 falls on 1.5 and is the mean of frames 1 and 2.
    double src = double(f) * rate;
    size_t i0 = std::min(size_t(src), inFrames - 1);
    size_t i1 = std::min(i0 + 1, inFrames - 1);
    double t = src - double(i0);
    for (size_t c = 0; c < ch; ++c)
      o[f * ch + c] = std::int16_t(std::lround(in[i0 * ch + c] * (1 - t) + in[i1 * ch + c] * t));
  }
  d.variants.emplace_back(step, out);
  // Dropping the oldest copy does not cut off a channel playing it, since that channel shares
  // ownership.
  if (d.variants.size() > kVariantsKept) d.variants.erase(d.variants.begin());
  return out;
}

// ---- channels ------------------------------------------------------------------------------

int AudioSystem::StartChannel(const AudioClip* clip, float position, bool loop, int step, long serial) {
  if (!device_) return -1;
  ClipData* d = Load(clip, false);
  if (d->failed) return -1;
  if (!canResample_) step = 0;
  std::shared_ptr<std::vector<unsigned char>> keep;
  unsigned char* buf = d->base->abuf;
  size_t len = d->base->alen;
  if (step != 0) {
    keep = Variant(*d, step);
    buf = keep->data();
    len = keep->size();
  }
  double rate = std::exp2(double(step) / kStepsPerOctave);
  // Position is in seconds of the original clip, while a variant is shorter by the rate: 2 seconds
  // at rate 2 is frame 44100 at 44.1 kHz. Rounding to whole frames before multiplying keeps the
  // offset from splitting a sample.
  size_t offset = size_t(double(position) * freq_ / rate) * size_t(frameBytes_);
  if (offset >= len) return -1;
  Mix_Chunk* view = nullptr;
  Mix_Chunk* chunk = d->base;
  if (step != 0 || offset != 0) {
    view = Mix_QuickLoad_RAW(buf + offset, Uint32(len - offset));
    if (!view) return -1;
    chunk = view;
  }
  // Looping a view that begins mid-clip would repeat only its tail. It is played once instead, and
  // Update starts the channel again when it ends.
  bool fromOffset = loop && offset != 0;
  int ch = Mix_PlayChannel(-1, chunk, loop && !fromOffset ? -1 : 0);
  if (ch < 0 || ch >= int(channelState_.size())) {
    if (ch >= 0) Mix_HaltChannel(ch);
    if (view) Mix_FreeChunk(view);
    if (!warnedChannels_) {
      warnedChannels_ = true;
      Log::Info("All sound channels busy; some sounds play silently");
    }
    return -1;
  }
  // Started paused, so that the Mix_Resume in SetSuspended releases it with the others.
  if (suspended_) Mix_Pause(ch);
  ChannelState& c = *channelState_[size_t(ch)];
  // The channel's previous chunk ended on its own; nothing plays it any more.
  if (c.view) Mix_FreeChunk(c.view);
  c = ChannelState{};
  c.serial = serial;
  c.view = view;
  c.keep = std::move(keep);
  c.clip = clip;
  c.step = step;
  c.restartLoop = fromOffset;
  return ch;
}

int AudioSystem::StartStream(const AudioClip* clip, float position, bool loop, long serial) {
  if (!device_) return -1;
  ClipData* d = Load(clip, true);
  if (d->streamFailed) return -1;
  // Takes the stream from whichever voice had it; that one goes on in silence.
  if (Mix_PlayMusic(d->music, loop ? -1 : 0) != 0) {
    Log::Warning("Cannot stream sound clip " + clip->name + ": " + Mix_GetError());
    return -1;
  }
  if (position > 0) Mix_SetMusicPosition(position);
  if (suspended_) Mix_PauseMusic();
  // Replacing the serial disowns the previous voice, whose later StopChannel and ApplyGain calls
  // are then ignored. Gain -1 forces the volume to be set again.
  stream_ = StreamState{serial, clip, -1};
  return kStreamChannel;
}

void AudioSystem::StopChannel(int channel, long serial) {
  if (channel == kStreamChannel) {
    if (stream_.serial != serial) return;
    Mix_HaltMusic();
    stream_ = StreamState{};
    return;
  }
  if (channel < 0 || channel >= int(channelState_.size())) return;
  ChannelState& c = *channelState_[size_t(channel)];
  // The mixer may have given an ended channel to another voice, so only the current owner may halt
  // it.
  if (c.serial != serial) return;
  Mix_HaltChannel(channel);
  if (c.view) Mix_FreeChunk(c.view);
  c = ChannelState{};
}

void AudioSystem::ApplyGain(int channel, long serial, float gain, float pan) {
  if (channel == kStreamChannel) {
    if (stream_.serial == serial && gain != stream_.gain) {
      Mix_VolumeMusic(int(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
      stream_.gain = gain;
    }
    return;
  }
  if (channel < 0 || channel >= int(channelState_.size())) return;
  ChannelState& c = *channelState_[size_t(channel)];
  if (c.serial != serial) return;
  // The mixer is called only on a change. Gain 0.5 becomes volume 64 of 128.
  if (gain != c.gain) {
    Mix_Volume(channel, int(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    c.gain = gain;
  }
  if (pan != c.pan) {
    float p = std::clamp(pan, -1.0f, 1.0f);
    // Pan only lowers the far side: 0.5 gives left 128 and right 255, and 0 leaves both at 255.
    Mix_SetPanning(channel, Uint8(std::lround(255 * (p > 0 ? 1 - p : 1))), Uint8(std::lround(255 * (p < 0 ? 1 + p : 1))));
    c.pan = pan;
  }
}

// ---- per-frame voice update ----------------------------------------------------------------

void AudioSystem::Register(AudioSource* s) {
  // A source listed twice would be updated twice a frame and its positions would run at double
  // speed.
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::Unregister(AudioSource* s) { std::erase(sources_, s); }

void AudioSystem::SetSuspended(bool on) {
  if (on == suspended_) return;
  suspended_ = on;
  Log::Info(on ? "Sound paused: the window is away" : "Sound resumed");
  // The flag is kept without a device too, because EndFrame reads it to hold positions still.
  if (!device_) return;
  if (on) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

void AudioSystem::EndFrame() {
  if (suspended_) return;
  float dt = Time::unscaledDeltaTime;
  for (AudioSource* s : sources_) Update(*s, dt);
}

void AudioSystem::Update(AudioSource& s, float dt) {
  if (s.voices_.empty()) return;
  float pitch = QuantisedPitch(s.pitch);
  // Taken from the quantised pitch, so positions advance at exactly the rate the channel's samples
  // were made for.
  int step = int(std::lround(std::log2(pitch) * kStepsPerOctave));
  float gain = s.EffectiveGain();
  for (auto& v : s.voices_) {
    v.position += dt * pitch;
    if (v.position >= v.length) {
      // The length test also keeps fmod from dividing by zero for an empty looping clip.
      if (!v.looping || v.length <= 0) {
        StopChannel(v.channel, v.serial);
        v.channel = -1;
        // Only marked here and erased after the loop, so the vector does not change while it is
        // being walked.
        v.clip = nullptr;  // finished
        continue;
      }
      // The remainder keeps the loop in time, even when one long frame spans several rounds:
      // position 2.01 in a 2-second clip becomes 0.01.
      v.position = std::fmod(v.position, v.length);
    }
    if (!device_) continue;
    // The stream loops by itself and has no pitch; a voice that lost it stays silent.
    if (v.streamed) {
      ApplyGain(v.channel, v.serial, gain * v.scale, s.panStereo);
      continue;
    }
    bool restart = step != v.step && canResample_;
    // A loop started mid-clip ends once; a loop that found no free channel tries again.
    if (!restart && v.looping) {
      bool owned = v.channel >= 0 && channelState_[size_t(v.channel)]->serial == v.serial;
      // Only loops retry. A one-shot that found no free channel stays silent unless a pitch change
      // restarts it.
      restart = !owned || !Mix_Playing(v.channel);
    }
    if (restart) {
      StopChannel(v.channel, v.serial);
      // Stored even if the start fails, so a voice that does not loop is not restarted every
      // frame.
      v.step = step;
      v.channel = StartChannel(v.clip, v.position, v.looping, step, v.serial);
    }
    ApplyGain(v.channel, v.serial, gain * v.scale, s.panStereo);
  }
  std::erase_if(s.voices_, [](const AudioSource::Voice& v) { return v.clip == nullptr; });
}

}  // namespace velmora
