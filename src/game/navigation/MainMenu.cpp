/*
 * Opens the level map with a sound, or quits the game.
 */
#include "game/navigation/MainMenu.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/audio/AudioSource.h"
#include "game/play/GameHooks.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(MainMenu);

void MainMenu::Play() {
  AudioSource* source = GetComponent<AudioSource>();
  // Added on first use, then found by later calls.
  if (!source) source = gameObject()->AddComponent<AudioSource>();
  if (playSound) source->PlayOneShot(playSound);
  // Loads the scene directly when the hook returns false.
  if (!GameHooks::LoadThroughLoadingScreen("LevelSelect")) SceneManager::LoadScene("LevelSelect");
}

void MainMenu::Exit() { App::Quit(); }

}  // namespace velmora
