/*
 * Feeds one music source, taken from the manager's own object in Start, which also begins the menu
 * music; later changes go through Play.
 */
#include "game/audio/MusicManager.h"

#include "engine/SingleInstance.h"
#include "engine/GameObject.h"
#include "game/audio/AudioAccess.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(MusicManager);

Ref<MusicManager> MusicManager::_instance;

MusicManager* MusicManager::Instance() { return _instance.Get(); }

void MusicManager::Awake() {
  if (!ClaimSingleInstance(_instance, this)) {
    duplicate_ = true;
    Destroy(this);
  }
}

void MusicManager::Start() {
  if (duplicate_) return;
  source_ = AudioAccess::RefTo(AudioAccess::SourceOn(gameObject(), false));
  Play(mainMenuMusic);
}

AudioSource* MusicManager::MusicSource() const { return source_.Get(); }

// Before Start a request is dropped, not remembered. A null clip clears the source's clip and
// starts nothing.
void MusicManager::Play(const AudioClip* clip) {
  AudioSource* s = source_.Get();
  if (!s) return;
  AudioAccess::SetClip(s, clip);
  if (clip) AudioAccess::Play(s);
}

}  // namespace velmora
