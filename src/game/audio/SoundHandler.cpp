/*
 * Passes button clicks to the live AudioManager, looked up at each click; without one, the click
 * is silent.
 */
#include "game/audio/SoundHandler.h"

#include "game/audio/AudioManager.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(SoundHandler);

void SoundHandler::NormalButtonClick() {
  if (AudioManager* a = AudioManager::Instance()) a->ButtonClick();
}

void SoundHandler::GreenButtonClick() {
  if (AudioManager* a = AudioManager::Instance()) a->GreenButtonClick();
}

}  // namespace velmora
