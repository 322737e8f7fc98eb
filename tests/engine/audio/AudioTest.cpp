#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <utility>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"
#include "support/Environment.h"

namespace velmora::test {
namespace {

// WAV numbers are little-endian. Writing byte by byte gives that order on any host: 0x1F40 goes
// out as 40 1F.
void Put16(std::ofstream& o, std::uint16_t v) { o.put(char(v & 0xff)).put(char(v >> 8)); }
// Low half first, for the same byte order: 8000 goes out as 40 1F 00 00.
void Put32(std::ofstream& o, std::uint32_t v) {
  Put16(o, std::uint16_t(v & 0xffff));
  Put16(o, std::uint16_t(v >> 16));
}

// A 16-bit PCM sine tone. An odd-sized chunk before "data" checks that the reader walks
// chunks (with their pad byte) instead of assuming a fixed header; the mixer's stream reader
// does not walk them, so streamed clips get the plain form the asset script writes.
void WriteWav(const std::string& path, float seconds, int rate = 8000, int channels = 1, bool oddChunk = true) {
  // Half a second at 8000 Hz is 4000 frames, and in mono 8000 bytes of data, two per sample.
  std::uint32_t frames = std::uint32_t(std::lround(seconds * float(rate)));
  std::uint32_t dataSize = frames * std::uint32_t(channels) * 2;
  const char info[] = "ISFTtest";  // 9 bytes with its NUL: odd on purpose
  std::ofstream o(path, std::ios::binary);
  o.write("RIFF", 4);
  // The RIFF size counts what follows it: 4 for "WAVE", 24 for the fmt chunk with its header, 18
  // for the padded LIST chunk, 8 for the data header, then the samples. Half a second of mono at
  // 8000 Hz gives 8054.
  Put32(o, 4 + 24 + (oddChunk ? 8 + 10 : 0) + 8 + dataSize);
  o.write("WAVE", 4);
  o.write("fmt ", 4);
  Put32(o, 16);
  Put16(o, 1);
  Put16(o, std::uint16_t(channels));
  Put32(o, std::uint32_t(rate));
  // Bytes per second, followed by bytes per frame: 16000 and 2 for mono at 8000 Hz.
  Put32(o, std::uint32_t(rate * channels * 2));
  Put16(o, std::uint16_t(channels * 2));
  Put16(o, 16);
  if (oddChunk) {
    o.write("LIST", 4);
    // The chunk's own size leaves out the pad byte, though the RIFF size above counts it (8 + 10).
    // A reader that skips just 9 bytes would land one short of "data".
    Put32(o, 9);
    o.write(info, 9);
    o.put('\0');
  }
  o.write("data", 4);
  Put32(o, dataSize);
  // The phase moves 0.05 radians per frame whatever the rate, so the tone is about 64 Hz at 8000
  // Hz and higher at higher rates. All channels get the same sample.
  for (std::uint32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) Put16(o, std::uint16_t(std::int16_t(8000 * std::sin(i * 0.05))));
}

class Audio : public EngineTest {
 protected:
  const AudioClip* Clip(const std::string& name, float seconds, int rate = 8000, bool oddChunk = true) {
    std::string path = DataDir() + "/" + name + ".wav";
    WriteWav(path, seconds, rate, 1, oddChunk);
    // Clip names outlive a test; the folder makes them unique.
    return Assets::RegisterClip(DataDir() + "/" + name, path);
  }
  // The object's name matters to tests that check log lines, since the source's warnings contain
  // it.
  AudioSource* Source(const char* name = "Speaker") {
    return GameObject::Create(name)->AddComponent<AudioSource>();
  }
};

TEST(AudioMixerGain, DecibelsMapToLinearGainWithSilenceAtMinus80) {
  // Gain is 10^(dB/20): -6.0206 gives 0.5 and -20 gives 0.1. At -80 the formula would still give
  // 1e-4, but from there down the gain is exactly 0.
  struct Case {
    float dB, gain;
  } cases[] = {{0, 1},        {-6.0206f, 0.5f}, {-20, 0.1f}, {-40, 0.01f}, {-79.9f, 1.0116e-4f},
               {-80, 0},      {-200, 0},        {-std::numeric_limits<float>::infinity(), 0},
               {20 * std::log10(0.75f), 0.75f}};
  // The tolerance must stay well below 1e-4, or the test could not tell the cut to silence at -80
  // from the plain formula.
  for (auto c : cases) EXPECT_NEAR(AudioMixer::DecibelsToGain(c.dB), c.gain, 1e-5f) << c.dB;
}

TEST_F(Audio, MixerParametersSetTheGainOfRoutedSources) {
  AudioMixer* music = AudioMixer::Get("Music");
  EXPECT_EQ(AudioMixer::Get("Music"), music);
  EXPECT_EQ(AudioMixer::Find("NoSuchMixer"), nullptr);

  float dB = 1;
  // A parameter that was never set is reported as missing rather than as some default level.
  EXPECT_FALSE(music->GetFloat("MusicVolume", dB));
  EXPECT_TRUE(music->SetFloat("MusicVolume", -6.0206f));
  EXPECT_TRUE(music->GetFloat("MusicVolume", dB));
  EXPECT_FLOAT_EQ(dB, -6.0206f);

  AudioSource* s = Source();
  s->volume = 0.5f;
  EXPECT_FLOAT_EQ(s->EffectiveGain(), 0.5f);  // no mixer: straight out
  s->outputMixer = music;
  // The source's 0.5 times the mixer's 0.5.
  EXPECT_NEAR(s->EffectiveGain(), 0.25f, 1e-5f);
  music->SetFloat("MusicVolume", -80);
  EXPECT_EQ(s->EffectiveGain(), 0);
  // Back to full level first, so that the silence checked next can come from mute alone.
  music->SetFloat("MusicVolume", 0);
  s->mute = true;
  EXPECT_EQ(s->EffectiveGain(), 0);

  LogCapture log;
  // NaN is refused with one logged line, and the parameter keeps its earlier 0 dB. Stored, it
  // would turn the gain of all routed sources into NaN.
  EXPECT_FALSE(music->SetFloat("MusicVolume", std::nanf("")));
  EXPECT_TRUE(music->GetFloat("MusicVolume", dB));
  EXPECT_EQ(dB, 0);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(Audio, AFreshEngineStartsEveryMixerWithoutParameters) {
  AudioMixer::Get("Sound")->SetFloat("SoundVolume", -30);
  // Starts the engine a second time within the test. The -30 dB set above must not carry over, so
  // the gain is back at 1.
  App::InitForTests(DataDir());
  float dB = 1;
  EXPECT_FALSE(AudioMixer::Get("Sound")->GetFloat("SoundVolume", dB)) << "as in a new run, nothing was set";
  EXPECT_FLOAT_EQ(AudioMixer::Get("Sound")->gain(), 1);
}

TEST_F(Audio, HeadlessPlayKeepsPositionOnUnscaledTimeAndEnds) {
  const AudioClip* clip = Clip("tone", 0.5f);
  AudioSource* s = Source();
  s->clip = clip;
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(clip->length, 0.5f);
  Time::timeScale = 0;  // a paused game still hears its sounds run
  StepSeconds(0.25);
  EXPECT_NEAR(s->time(), 0.25f, 1e-3f);
  EXPECT_TRUE(s->isPlaying());
  // 0.25 + 0.3 s passes the clip's half second: the source stops by itself and its time returns to
  // 0.
  StepSeconds(0.3);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);

  s->Play();
  // Six frames are 0.1 s, so Stop cuts off a sound that is still running.
  Step(6);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(AudioSystem::Current()->ActiveVoices(), 0);
}

TEST_F(Audio, LoopPitchAndSeek) {
  const AudioClip* clip = Clip("loop", 0.5f);
  AudioSource* s = Source();
  s->clip = clip;
  s->loop = true;
  s->Play();
  StepSeconds(1.2);
  EXPECT_TRUE(s->isPlaying());
  // 1.2 s is two full rounds of 0.5 s plus 0.2 s into the third.
  EXPECT_NEAR(s->time(), 0.2f, 1e-3f);

  s->loop = false;
  s->Play();
  // Set after Play, so the change has to reach a voice that is already running.
  s->pitch = 2;  // twice the rate: the half second lasts a quarter
  StepSeconds(0.2);
  EXPECT_NEAR(s->time(), 0.4f, 1e-3f);
  // 0.06 s at double rate adds 0.12 to the position of 0.4, past the end at 0.5.
  StepSeconds(0.06);
  EXPECT_FALSE(s->isPlaying());

  s->pitch = 1;
  s->Play();
  // Seeking moves a running voice at once, without a frame in between. From 0.45, another 0.06 s
  // runs past the end.
  s->SetTime(0.45f);
  EXPECT_NEAR(s->time(), 0.45f, 1e-6f);
  StepSeconds(0.06);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Audio, OneShotsOverlapEachOtherAndTheClip) {
  const AudioClip* music = Clip("music", 2.0f);
  const AudioClip* hit = Clip("hit", 0.2f);
  AudioSource* s = Source();
  s->clip = music;
  s->Play();
  s->PlayOneShot(hit, 0.5f);
  Step(3);
  s->PlayOneShot(hit);
  // The clip and two one-shots: the second hit does not cut off the first.
  EXPECT_EQ(AudioSystem::Current()->ActiveVoices(), 3);
  EXPECT_NEAR(s->time(), 3 / 60.0f, 1e-3f) << "the clip's position while it plays";
  // Longer than the 0.2 s hits, so only the two-second clip is left.
  StepSeconds(0.25);
  EXPECT_EQ(AudioSystem::Current()->ActiveVoices(), 1);
  s->Stop();

  // With only one-shots playing, time is the newest one's position (the rate limit of
  // repeated effects reads it).
  s->PlayOneShot(hit);
  StepSeconds(0.15);
  s->PlayOneShot(hit);
  Step(1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 1 / 60.0f, 1e-3f);
  // The older hit is now about 0.23 s in and has ended; the newer one is at about 0.08 s and still
  // plays.
  StepSeconds(0.06);
  EXPECT_EQ(AudioSystem::Current()->ActiveVoices(), 1);
  StepSeconds(0.2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Audio, DisablingOrDestroyingTheSourceStopsIt) {
  const AudioClip* clip = Clip("tone", 1.0f);
  AudioSource* a = Source("A");
  a->clip = clip;
  a->Play();
  a->PlayOneShot(clip);
  // Stops the clip and the one-shot at once: the next check runs without a frame in between.
  a->gameObject()->SetActive(false);
  EXPECT_FALSE(a->isPlaying());
  LogCapture log;
  a->Play();
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(log.Contains("AudioSource on A: cannot play while disabled"));

  AudioSource* b = Source("B");
  b->clip = clip;
  b->Play();
  Destroy(b->gameObject());
  Step(2);
  EXPECT_EQ(AudioSystem::Current()->ActiveVoices(), 0);
}

TEST_F(Audio, BadClipsAreLoggedAndPlayNothing) {
  AudioSource* s = Source();
  LogCapture log;
  s->Play();
  EXPECT_TRUE(log.Contains("AudioSource on Speaker: no clip to play"));

  std::string junk = DataDir() + "/junk.wav";
  std::ofstream(junk) << "RIFF....WAVEfmt nonsense";
  // A FIFO never gets a writer: reading it would wait for ever.
  std::string fifo = DataDir() + "/fifo.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const AudioClip* clips[] = {Assets::RegisterClip(DataDir() + "/missing", DataDir() + "/missing.wav"),
                              Assets::RegisterClip(DataDir() + "/junk", junk), Assets::RegisterClip(DataDir() + "/fifo", fifo)};
  for (const AudioClip* c : clips) {
    log.Clear();
    s->clip = c;
    s->Play();
    s->PlayOneShot(c);
    EXPECT_FALSE(s->isPlaying()) << c->path;
    // Once per clip, not once per attempt.
    EXPECT_EQ(log.Lines().size(), 1u) << c->path;
    EXPECT_TRUE(log.ContainsPrefix("Cannot read sound clip")) << c->path;
  }
}

TEST_F(Audio, PlayOnAwakeStartsBeforeTheFirstFrame) {
  AudioSource* s = Source();
  s->clip = Clip("tone", 1.0f);
  // Set after the component was added and still obeyed, so the source reads the flag no earlier
  // than its first frame.
  s->playOnAwake = true;
  EXPECT_FALSE(s->isPlaying());
  Step();
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(Audio, PitchIsPlayedInQuarterToneSteps) {
  // Pitch snaps to 2^(n/24), 24 steps to the octave. For 5, 24 * log2(5) is about 55.7, so step 56
  // is used, about 5.04; 1.01 is a third of a step and falls back to 1. Results stay within 1/16
  // and 16, and zero or negative pitch, which has no logarithm, gets the lowest.
  EXPECT_FLOAT_EQ(AudioSystem::QuantisedPitch(1), 1);
  EXPECT_FLOAT_EQ(AudioSystem::QuantisedPitch(2), 2);
  EXPECT_FLOAT_EQ(AudioSystem::QuantisedPitch(5), std::exp2(56 / 24.0f));
  EXPECT_NEAR(AudioSystem::QuantisedPitch(1.01f), 1, 1e-6f);
  EXPECT_FLOAT_EQ(AudioSystem::QuantisedPitch(100), 16);
  EXPECT_FLOAT_EQ(AudioSystem::QuantisedPitch(0), 1.0f / 16);
  EXPECT_FLOAT_EQ(AudioSystem::QuantisedPitch(-3), 1.0f / 16);
}

bool FailOpen(std::string& error) {
  error = "no audio hardware";
  return false;
}

TEST_F(Audio, NoSoundDeviceMeansOneWarningAndSilentPlay) {
  const AudioClip* clip = Clip("tone", 0.5f);
  AudioSystem::SetDeviceOpenerForTests(&FailOpen);
  // Capturing starts before the system is created, since the warning comes when opening the device
  // fails.
  LogCapture log;
  // The failing opener must be in place by now. It is removed straight after, so that later tests
  // don't get it.
  World::Get().AddSystem(std::make_unique<AudioSystem>(false));
  AudioSystem::SetDeviceOpenerForTests(nullptr);
  AudioSystem* sys = AudioSystem::Current();
  EXPECT_FALSE(sys->HasDevice());
  AudioSource* s = Source();
  s->clip = clip;
  s->Play();
  s->PlayOneShot(clip);
  StepSeconds(0.25);
  EXPECT_NEAR(s->time(), 0.25f, 1e-3f);
  StepSeconds(0.3);
  EXPECT_FALSE(s->isPlaying());
  // One warning for the whole system: neither Play nor PlayOneShot adds another.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
  EXPECT_EQ(log.Lines()[0].text, "No sound device: playing silently (no audio hardware)");
}

// The real mixer path, on SDL's dummy output driver (it consumes sound without hardware).
class AudioDevice : public Audio {
 protected:
  void SetUp() override {
    Audio::SetUp();
    // All of it before the device's thread starts, for a window a test may open too.
    for (auto [name, value] : kDrivers) ChangeEnvironment(name, value);
    // Takes the place of the fixture's system, and AudioSystem::Current() returns this one from
    // here on.
    World::Get().AddSystem(std::make_unique<AudioSystem>(false));
    // A skip in SetUp leaves out the test body, but gtest still calls TearDown, so the environment
    // is restored either way.
    if (!AudioSystem::Current()->HasDevice()) GTEST_SKIP() << "SDL dummy audio driver unavailable";
  }
  void TearDown() override {
    // Ends the audio system and its thread before the environment changes, since another thread
    // might be reading it.
    World::Get().Reset();
    for (auto [name, value] : kDrivers) ChangeEnvironment(name, nullptr);
    Audio::TearDown();
  }
  static constexpr std::pair<const char*, const char*> kDrivers[] = {
      {"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_RENDER_DRIVER", "software"}};
};

// A sound's length is its file's, with a device or without: a run and its replay played back
// headless (or with another device) time their sounds alike.
TEST_F(AudioDevice, SoundsLastWhatTheirFilesSayWhateverTheDeviceMakesOfThem) {
  AudioSystem* sys = AudioSystem::Current();
  AudioSystem headless(true);
  for (int rate : {8000, 22050, 48000}) {
    SCOPED_TRACE(rate);
    const AudioClip* clip = Clip("odd" + std::to_string(rate), 0.1234567f, rate);
    const float device = sys->ClipLength(clip);
    EXPECT_EQ(device, headless.ClipLength(clip));
    EXPECT_EQ(clip->length, device);
  }
}

TEST_F(AudioDevice, ChannelsFollowVoicesThroughPitchSeekAndStop) {
  AudioSystem* sys = AudioSystem::Current();
  EXPECT_GE(sys->ChannelCount(), 32);
  const AudioClip* music = Clip("music", 3.0f, 22050);
  const AudioClip* hit = Clip("hit", 2.0f, 44100);
  AudioSource* s = Source();
  s->clip = music;
  s->loop = true;
  s->outputMixer = AudioMixer::Get("Music");
  s->Play();
  EXPECT_FLOAT_EQ(music->length, 3.0f);
  for (int i = 0; i < 5; ++i) s->PlayOneShot(hit, 0.3f);
  EXPECT_EQ(Mix_Playing(-1), 6);
  Step(2);
  for (float p : {1.5f, 3.0f, 5.0f, 0.5f, 1.0f}) {
    s->pitch = p;
    Step();
    EXPECT_EQ(Mix_Playing(-1), 6) << p;
  }
  s->SetTime(2.9f);  // a loop restarted near its end
  AudioMixer::Get("Music")->SetFloat("MusicVolume", -10);
  s->panStereo = -0.5f;
  Step(3);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(sys->ActiveVoices(), 0);
}

TEST_F(AudioDevice, MoreVoicesThanChannelsStillKeepTime) {
  const AudioClip* hit = Clip("hit", 1.0f);
  AudioSource* s = Source();
  LogCapture log;
  for (int i = 0; i < 40; ++i) s->PlayOneShot(hit);
  // Voices beyond the channel count get no channel but are still counted and timed, so all 40 end
  // after their one second.
  EXPECT_EQ(Mix_Playing(-1), AudioSystem::Current()->ChannelCount());
  EXPECT_EQ(AudioSystem::Current()->ActiveVoices(), 40);
  // Logged once, however many voices found no channel.
  EXPECT_EQ(log.Count("All sound channels busy; some sounds play silently"), 1);
  StepSeconds(1.05);
  EXPECT_FALSE(s->isPlaying());
}

// A window that loses the focus or is minimised holds every sound where it is, and what starts
// meanwhile waits; all of it goes on when the window is back. The events come through the
// window's own event pump, as the desktop sends them.
TEST_F(AudioDevice, SoundHoldsWhileTheWindowIsAwayAndGoesOnWhenItIsBack) {
  Window::Install();
  if (!Window::Current()) GTEST_SKIP() << "no dummy video driver";
  AudioSystem* sys = AudioSystem::Current();
  AudioSource* s = Source();
  s->clip = Clip("music", 3.0f, 22050);
  s->loop = true;
  s->Play();
  const AudioClip* hit = Clip("hit", 1.0f);
  Step(3);
  // The window's own ID goes into the event, so that it is addressed to this window.
  auto send = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(Window::Current()->sdl());
    SDL_PushEvent(&e);
  };
  struct Case {
    const char* name;
    Uint8 away, back;
  } cases[] = {{"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
               {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    send(c.away);
    // The event takes effect when a frame pumps it, so the test steps until the system reports it
    // and only then reads the held position.
    ASSERT_TRUE(StepUntil([&] { return sys->Suspended(); }, 2));
    const float held = s->time();
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(s->time(), held);
    s->PlayOneShot(hit);
    // SDL_mixer counts a paused channel as playing, so both calls give 2: the clip and the new
    // hit.
    EXPECT_EQ(Mix_Playing(-1), 2);
    EXPECT_EQ(Mix_Paused(-1), 2) << "a sound started while away waits too";
    send(c.back);
    ASSERT_TRUE(StepUntil([&] { return !sys->Suspended(); }, 2));
    EXPECT_EQ(Mix_Paused(-1), 0);
    StepSeconds(0.25);
    // The held position plus 0.25 s, plus one frame for the step that noticed the return, wrapped
    // at the three-second loop. The tolerance is three frames wide.
    EXPECT_NEAR(s->time(), std::fmod(held + 0.25f + 1.0f / 60, 3.0f), 0.05f);
    // Also ends the one-second hit, which is still playing, so the next case again counts two
    // channels.
    s->Stop();
    s->Play();
  }
}

// Long music plays on the mixer's one music stream, read from its file: no channel and nothing
// decoded, yet the source's volume and mixer, the pause while away, a restart and a swap of
// clips all reach it, and it loops on by itself.
TEST_F(AudioDevice, StreamedMusicFollowsItsSourceWithoutDecodingTheClip) {
  AudioSystem* sys = AudioSystem::Current();
  const AudioClip* calm = Clip("calm", 3.0f, 22050, false);
  const AudioClip* storm = Clip("storm", 2.0f, 22050, false);
  const AudioClip* hit = Clip("hit", 0.5f);
  AudioSource* s = Source("Music");
  s->streamed = true;
  s->loop = true;
  s->clip = calm;
  s->outputMixer = AudioMixer::Get("Music");
  s->Play();
  EXPECT_EQ(sys->StreamingClip(), calm);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_Playing(-1), 0);
  // Playing the stream must not load the clip's samples into memory; only the later one-shot makes
  // this count rise.
  EXPECT_EQ(sys->DecodedBytes(), 0u);
  EXPECT_NEAR(calm->length, 3.0f, 0.01f);

  s->volume = 0.5f;
  AudioMixer::Get("Music")->SetFloat("MusicVolume", -6.0206f);
  Step();
  // Source 0.5 times mixer 0.5 is a quarter of SDL_mixer's full volume, 32 of 128.
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);

  sys->SetSuspended(true);
  EXPECT_EQ(Mix_PausedMusic(), 1);
  sys->SetSuspended(false);
  EXPECT_EQ(Mix_PausedMusic(), 0);

  StepSeconds(3.5);  // past the end: it loops
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  // 3.5 s into a three-second loop is 0.5 s into its second round. The tolerance also covers the
  // single frame stepped earlier.
  EXPECT_NEAR(s->time(), 0.5f, 0.05f);
  s->Play();
  EXPECT_FLOAT_EQ(s->time(), 0);
  EXPECT_EQ(sys->StreamingClip(), calm);

  s->PlayOneShot(hit);  // effects on top still take a channel of their own
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_GT(sys->DecodedBytes(), 0u);
  s->clip = storm;
  // The new clip is taken up by Play. The one-shot on its channel carries on, so both are listed
  // below.
  s->Play();
  EXPECT_EQ(sys->StreamingClip(), storm);
  EXPECT_EQ(s->PlayingClips(), (std::vector<const AudioClip*>{hit, storm}));

  // A second streamed source takes the stream over; the first keeps time in silence and does
  // not take it back.
  AudioSource* other = Source("Other");
  other->streamed = true;
  other->clip = calm;
  other->Play();
  StepSeconds(0.5);
  EXPECT_EQ(sys->StreamingClip(), calm);
  EXPECT_TRUE(s->isPlaying());
  // The first source no longer owns the stream, so its Stop must end its own voice and nothing
  // else.
  s->Stop();
  EXPECT_EQ(Mix_PlayingMusic(), 1) << "stopping the silent one leaves the stream alone";
  ASSERT_TRUE(StepUntil([&] { return !other->isPlaying(); }, 10)) << "an unlooped stream ends";
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  // The stream is let go when its clip ends, and no earlier source picks it up.
  EXPECT_EQ(sys->StreamingClip(), nullptr);
}

TEST_F(AudioDevice, AStreamedClipThatCannotBeOpenedIsSaidOnceAndStaysSilent) {
  std::string path = DataDir() + "/broken.wav";
  std::ofstream(path) << "not a sound";
  const AudioClip* broken = Assets::RegisterClip(DataDir() + "/broken", path);
  AudioSource* s = Source();
  s->streamed = true;
  s->clip = broken;
  LogCapture log;
  s->Play();
  // The second attempt must fail quietly: the log count below allows one line for both.
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.ContainsPrefix("Cannot stream sound clip"));
}

}  // namespace
}  // namespace velmora::test
