/*
 * Checks how a volume travels from a setter or a stored preference through a decibel conversion
 * into a named mixer, and how effects and music reach the audio system. Most cases create a
 * manager from its asset and run one frame before asking for its instance. Results are then read
 * from the mixers, the preferences, the active voices and the playing clips. The instances outlive
 * scene loads, so later copies must give way to the first.
 */
#include <cmath>
#include <limits>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "game/audio/AudioManager.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundHandler.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

class AudioTest : public EngineTest {
 protected:
  static float Mixer(const char* mixer, const char* param) {
    // Lies far outside the -80 to 0 dB the tests expect, so a missing mixer or a failed read also
    // fails the caller's comparison.
    float db = 12345;
    AudioMixer* m = AudioMixer::Find(mixer);
    EXPECT_NE(m, nullptr) << mixer;
    if (m) {
      EXPECT_TRUE(m->GetFloat(param, db)) << param;
    }
    return db;
  }
  AudioManager* Manager() {
    Assets::Instantiate("Audio/AudioManager");
    Step(1);
    return AudioManager::Instance();
  }
  // Counts the voices of the whole audio system, not of one source, so the tests that use it
  // create nothing but the manager.
  static int Voices() { return AudioSystem::Current()->ActiveVoices(); }
};

// The expected values follow 20 · log10(volume): 0.5 gives -6.0206. A volume of 1e-5 would give
// -100, so it shows the floor at -80, which zero, negative and NaN input must reach as well.
TEST_F(AudioTest, VolumeMapsToDecibelsAndSilenceIsAFloorNotInfinity) {
  const struct {
    float volume, db;
  } cases[] = {
      {1, 0}, {0.75f, -2.4988f}, {0.5f, -6.0206f}, {0.1f, -20}, {0.01f, -40},
      {0, -80}, {-0.5f, -80}, {1e-5f, -80}, {std::numeric_limits<float>::quiet_NaN(), -80},
  };
  for (const auto& c : cases) {
    float db = AudioManager::ToDecibels(c.volume);
    EXPECT_TRUE(std::isfinite(db)) << c.volume;
    EXPECT_NEAR(db, c.db, 1e-3f) << c.volume;
  }
}

TEST_F(AudioTest, StartsFromTheStoredVolumesOrTheDefault) {
  AudioManager* a = Manager();
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(Mixer("Music", "MusicVolume"), -2.4988f, 1e-3f);
  EXPECT_NEAR(Mixer("Sound", "SoundVolume"), -2.4988f, 1e-3f);
  EXPECT_TRUE(Prefs::HasKey("music_volume"));
  EXPECT_TRUE(Prefs::HasKey("sound_volume"));
  EXPECT_FLOAT_EQ(Prefs::GetFloat("sound_volume"), 0.75f);

  // After the reset the pointer held above must not be used. The preferences are written before
  // the new manager is created, because it is expected to take its starting volumes from them.
  World::Get().Reset();
  App::InitForTests(DataDir());
  Prefs::SetFloat("music_volume", 0.1f);
  Prefs::SetFloat("sound_volume", 0.5f);
  Manager();
  EXPECT_NEAR(Mixer("Music", "MusicVolume"), -20, 1e-3f);
  EXPECT_NEAR(Mixer("Sound", "SoundVolume"), -6.0206f, 1e-3f);
}

TEST_F(AudioTest, WritingAVolumeStoresAndAppliesIt) {
  AudioManager* a = Manager();
  a->SetMusicVolume(1);
  EXPECT_FLOAT_EQ(Mixer("Music", "MusicVolume"), 0);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("music_volume"), 1);
  EXPECT_FLOAT_EQ(a->MusicVolume(), 1);

  a->SetSoundVolume(0);
  EXPECT_FLOAT_EQ(Mixer("Sound", "SoundVolume"), -80);
  // The decibel floor alone would leave a linear gain of 10^(-80/20) = 0.0001, so the exact 0 has
  // to be checked separately.
  EXPECT_EQ(AudioMixer::Find("Sound")->gain(), 0) << "a volume of 0 is silence";
  EXPECT_FLOAT_EQ(a->SoundVolume(), 0);

  // The frame after Destroy lets the removal finish, and Unload drops the values held in memory,
  // so the read below depends on what was saved.
  Destroy(a->gameObject());
  Step(1);
  Prefs::Unload();
  EXPECT_FLOAT_EQ(Prefs::GetFloat("music_volume"), 1) << "saved when the manager is destroyed";
}

TEST_F(AudioTest, OneInstanceSurvivesSceneLoadsAndLaterCopiesRemoveThemselves) {
  SceneManager::Register("AudioA", [] {
    Assets::Instantiate("Audio/AudioManager");
    Assets::Instantiate("Audio/MusicManager");
  });
  SceneManager::Register("AudioB", [] {
    Assets::Instantiate("Audio/AudioManager");
    Assets::Instantiate("Audio/MusicManager");
  });
  ASSERT_TRUE(SceneManager::LoadSceneImmediate("AudioA"));
  Step(1);
  AudioManager* first = AudioManager::Instance();
  MusicManager* music = MusicManager::Instance();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(music, nullptr);
  // Differs from the default of 0.75, so the -6.0206 dB read at the end cannot come from a
  // fallback to the default, which would show -2.4988.
  first->SetMusicVolume(0.5f);
  ASSERT_TRUE(music->MusicSource()->isPlaying());
  EXPECT_EQ(music->MusicSource()->clip, Assets::GetClip("music-menu"));

  ASSERT_TRUE(SceneManager::LoadSceneImmediate("AudioB"));
  Step(1);
  EXPECT_EQ(AudioManager::Instance(), first);
  EXPECT_EQ(MusicManager::Instance(), music);
  EXPECT_TRUE(music->MusicSource()->isPlaying()) << "the music runs on";
  EXPECT_EQ(GameObject::FindObjectOfType<AudioManager>(), first);
  int managers = 0;
  // FindObjectOfType answers a single object and would not reveal a second copy, so the live
  // managers are counted, leaving out those already destroyed.
  for (GameObject* g : GameObject::AllObjects())
    if (!g->Destroyed() && g->GetComponent<AudioManager>()) ++managers;
  EXPECT_EQ(managers, 1);
  EXPECT_NEAR(Mixer("Music", "MusicVolume"), -6.0206f, 1e-3f) << "the survivor keeps its settings";
}

TEST_F(AudioTest, StoneCollisionWaitsForTheLatestSoundToGetGoing) {
  AudioManager* a = Manager();
  a->Explosion();
  EXPECT_EQ(Voices(), 1);
  a->StoneCollision();
  a->StoneCollision();
  EXPECT_EQ(Voices(), 1) << "refused while the effect just began";
  StepSeconds(0.15);
  a->StoneCollision();
  EXPECT_EQ(Voices(), 2);
  // The collision that just began is now the latest sound, so it holds back the next one just as
  // the explosion did before.
  a->StoneCollision();
  EXPECT_EQ(Voices(), 2);
}

TEST_F(AudioTest, EveryEffectPlaysItsOwnClipOnce) {
  AudioManager* a = Manager();
  using Op = void (AudioManager::*)();
  const struct {
    Op op;
    const char* clip;  // the sound file the effect is named after
  } effects[] = {
      {&AudioManager::StartGame, "startGame"},
      {&AudioManager::TimeOut, "timeOut"},
      {&AudioManager::ButtonClick, "buttonClick"},
      {&AudioManager::GreenButtonClick, "greenButtonClick"},
      {&AudioManager::LevelSelected, "levelSelected"},
      {&AudioManager::CoinCollected, "coinCollect"},
      {&AudioManager::TilePulled, "tilePulled"},
      {&AudioManager::RequirementCollected, "requirementCollected"},
      {&AudioManager::Explosion, "explosion"},
      {&AudioManager::Wrong, "wrong"},
      {&AudioManager::BombPowerup, "bombPowerup"},
      {&AudioManager::StoneCollision, "stoneCollision"},
  };
  for (const auto& e : effects) {
    SCOPED_TRACE(e.clip);
    const AudioClip* own = Assets::GetClip(e.clip);
    ASSERT_NE(own, nullptr);
    (a->*e.op)();
    EXPECT_EQ(a->source()->PlayingClips(), std::vector<const AudioClip*>{own});
    EXPECT_EQ(Voices(), 1);
    // Clears the source for the next round: leftover clips would break the one-clip list and the
    // voice count, and a sound just begun could make StoneCollision refuse.
    a->source()->Stop();
  }
  SoundHandler* h = a->gameObject()->AddComponent<SoundHandler>();
  h->NormalButtonClick();
  h->GreenButtonClick();
  // Nothing is stopped between the two clicks, so both clips are still listed, in the order they
  // began.
  EXPECT_EQ(a->source()->PlayingClips(),
            (std::vector<const AudioClip*>{Assets::GetClip("buttonClick"), Assets::GetClip("greenButtonClick")}));
}

TEST_F(AudioTest, MusicPlaysWhatItIsGivenFromTheStart) {
  Assets::Instantiate("Audio/MusicManager");
  Step(1);
  MusicManager* m = MusicManager::Instance();
  StepSeconds(1);
  EXPECT_GT(m->MusicSource()->time(), 0.9f);
  // No frame runs between this call and the checks, so a time near 0 after a full second of play
  // shows that the new clip did not inherit the old position.
  m->Play(m->stormBackground);
  EXPECT_EQ(m->MusicSource()->clip->name, "music-storm");
  EXPECT_LT(m->MusicSource()->time(), 0.05f);
  EXPECT_EQ(m->MusicSource()->outputMixer, AudioMixer::Find("Music"));
}

}  // namespace
}  // namespace velmora::test
