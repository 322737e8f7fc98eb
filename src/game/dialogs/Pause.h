#pragma once
// The in-level pause dialog: shown on every GamePaused (never under story pages) and hidden on
// every GameResumed; resume, restart, settings and exit. Restart and exit ask first and say
// what they cost: the life the level's start took is lost either way.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class Button;
class GameObject;

class Pause : public Component {
 public:
  Ref<GameObject> confirmDialog;
  Ref<GameObject> pauseDialog;
  Ref<GameObject> settingsDialog;
  // The on-screen pause control: it answers only during play (over the win dialogs or the
  // start pages it would stop the clock under them), greyed otherwise.
  Ref<Button> openButton;

  void Open();
  void Resume();
  void OpenSettings();
  void Exit();
  void Restart();
  // The question the confirm dialog asks for each, by the lives left (-1: infinite).
  static std::string ExitQuestion(int lives);
  static std::string RestartQuestion(int lives);

  void Show();
  void Hide();
  void EmitExit();
  // The confirm dialog's yes: leaves, or starts the level again.
  void Confirmed();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
  bool restartAsked_ = false;
  void Ask(const std::string& question, bool restart);
};

}  // namespace velmora
