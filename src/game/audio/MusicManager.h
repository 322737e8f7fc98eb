#pragma once
// Background music on its own source, running on through every scene. One instance lives
// across scenes; a later duplicate removes itself at once.
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class AudioSource;

class MusicManager : public Component {
 public:
  const AudioClip* mainMenuMusic = nullptr;
  const AudioClip* stormBackground = nullptr;

  static MusicManager* Instance();

  AudioSource* MusicSource() const;
  // Sets the clip and starts it from the beginning.
  void Play(const AudioClip* clip);

  void Awake() override;
  void Start() override;

 private:
  static Ref<MusicManager> _instance;
  Ref<AudioSource> source_;
  bool duplicate_ = false;
};

}  // namespace velmora
