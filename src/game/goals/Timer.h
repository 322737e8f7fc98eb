#pragma once
// The level clock on "StopWatch": counts the level time down in game time, shows it as
// hourglass phases and star markers, plays the time-is-short music, raises TimeOut, and
// decides the stars of a won level.
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class AudioSource;
class GameObject;
class Image;

class Timer : public Component {
 public:
  std::vector<const Sprite*> timerPhases;
  std::vector<Ref<GameObject>> starObjects;
  float totalTime = 0;
  float fadeDuration = 2;
  bool running = false;
  float speedupMusicStart = 0.75f;
  float speedupMusicFactor = 5;
  Ref<Image> image;
  Ref<Image> freezeImage;
  Ref<AudioSource> timeIsShortMusic;
  float originalMusicVolume = 1;
  float time = 0;
  float freezeSeconds = 0;
  // Stands still while held: the first level's tutorial holds it while its hints lie over the
  // field.
  bool held = false;

  float RemainingPercent() const { return totalTime != 0 ? time / totalTime * 100 : 0; }
  float RemainingTime() const { return time; }

  void StartTimer(int seconds);
  void StopTimer();
  void Continued();
  void FreezeSeconds(int seconds);
  int Stars() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  AudioSource* LevelMusic() const;
  void RestoreLevelMusic();
  bool started_ = false;
};

}  // namespace velmora
