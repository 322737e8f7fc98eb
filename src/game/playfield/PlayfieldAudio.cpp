#include "game/playfield/PlayfieldAudio.h"

#if __has_include("game/audio/AudioManager.h")
#include "game/audio/AudioManager.h"
#define VELMORA_HAS_AUDIO_MANAGER 1
#endif

namespace velmora {

void PlayfieldAudio::TilePulled() {
#ifdef VELMORA_HAS_AUDIO_MANAGER
  if (AudioManager* a = AudioManager::Instance()) a->TilePulled();
#endif
}

void PlayfieldAudio::StoneCollision() {
#ifdef VELMORA_HAS_AUDIO_MANAGER
  if (AudioManager* a = AudioManager::Instance()) a->StoneCollision();
#endif
}

void PlayfieldAudio::Explosion() {
#ifdef VELMORA_HAS_AUDIO_MANAGER
  if (AudioManager* a = AudioManager::Instance()) a->Explosion();
#endif
}

}  // namespace velmora
