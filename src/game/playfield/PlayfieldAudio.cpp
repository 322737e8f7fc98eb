/*
 * Forwards each sound to the audio manager, looked up afresh on every call, and stays silent
 * without one, so callers need no check.
 */
#include "game/playfield/PlayfieldAudio.h"

#include "game/audio/AudioManager.h"

namespace velmora {

void PlayfieldAudio::TilePulled() {
  if (AudioManager* a = AudioManager::Instance()) a->TilePulled();
}

void PlayfieldAudio::StoneCollision() {
  if (AudioManager* a = AudioManager::Instance()) a->StoneCollision();
}

void PlayfieldAudio::Explosion() {
  if (AudioManager* a = AudioManager::Instance()) a->Explosion();
}

void PlayfieldAudio::Wrong() {
  if (AudioManager* a = AudioManager::Instance()) a->Wrong();
}

}  // namespace velmora
