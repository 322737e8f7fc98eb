// The two audio single instances: "Audio/AudioManager" (effects on one source routed to the
// "Sound" mixer) and "Audio/MusicManager" (looping music routed to the "Music" mixer). The
// first scene instantiates both; later copies remove themselves.
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "game/audio/AudioManager.h"
#include "game/audio/MusicManager.h"

namespace velmora {

namespace {

GameObject* BuildAudioManager() {
  GameObject* g = GameObject::Create("AudioManager");
  AudioSource* s = g->AddComponent<AudioSource>();
  s->outputMixer = AudioMixer::Get("Sound");
  AudioManager* a = g->AddComponent<AudioManager>();
  a->LoadDefaultClips();
  return g;
}

GameObject* BuildMusicManager() {
  GameObject* g = GameObject::Create("MusicManager");
  AudioSource* s = g->AddComponent<AudioSource>();
  s->outputMixer = AudioMixer::Get("Music");
  s->loop = true;
  // The pieces are long: read them as they play rather than holding them decoded.
  s->streamed = true;
  MusicManager* m = g->AddComponent<MusicManager>();
  m->mainMenuMusic = Assets::GetClip("music-menu");
  m->stormBackground = Assets::GetClip("music-storm");
  return g;
}

const bool registered = [] {
  Assets::RegisterTemplate("Audio/AudioManager", BuildAudioManager);
  Assets::RegisterTemplate("Audio/MusicManager", BuildMusicManager);
  return true;
}();

}  // namespace

}  // namespace velmora
