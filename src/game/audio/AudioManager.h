#pragma once
// The game's sound effects on one shared source, and the two stored volume settings applied to
// the music and effects mixers in decibels. One instance lives across scenes; a later
// duplicate removes itself at once.
#include <string>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class AudioMixer;
class AudioSource;

class AudioManager : public Component {
 public:
  static constexpr const char* prefMusicVolume = "music_volume";
  static constexpr const char* prefSoundVolume = "sound_volume";
  static constexpr float defaultVolume = 0.75f;
  // Silence: the mixer level for a volume of 0 and anything that would map below it.
  static constexpr float silenceDecibels = -80.0f;

  // Mixer names; the mixers themselves belong to the audio engine.
  std::string musicMixer = "Music";
  std::string soundMixer = "Sound";

  const AudioClip* stoneCollision = nullptr;
  const AudioClip* startGame = nullptr;
  const AudioClip* timeOut = nullptr;
  const AudioClip* buttonClick = nullptr;
  const AudioClip* greenButtonClick = nullptr;
  const AudioClip* levelSelected = nullptr;
  const AudioClip* coinCollect = nullptr;
  const AudioClip* tilePulled = nullptr;
  const AudioClip* requirementCollected = nullptr;
  const AudioClip* explosion = nullptr;
  const AudioClip* wrong = nullptr;
  const AudioClip* bombPowerup = nullptr;

  // The live instance, or null.
  static AudioManager* Instance();

  // 20·log10(v), never below silenceDecibels (0, negatives and NaN are silence).
  static float ToDecibels(float volume);

  float MusicVolume() const;
  void SetMusicVolume(float v);
  float SoundVolume() const;
  void SetSoundVolume(float v);

  void StoneCollision();
  void StartGame();
  void TimeOut();
  void ButtonClick();
  void GreenButtonClick();
  void LevelSelected();
  void CoinCollected();
  void TilePulled();
  void RequirementCollected();
  void Explosion();
  void Wrong();
  void BombPowerup();

  AudioSource* source() const;
  // Fills unset clip fields from assets/sounds by their names.
  void LoadDefaultClips();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void PlayOnce(const AudioClip* clip);
  static Ref<AudioManager> _instance;
  Ref<AudioSource> source_;
  bool duplicate_ = false;
};

}  // namespace velmora
