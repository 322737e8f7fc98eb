#pragma once
// The in-level pause dialog: shown on every GamePaused (never under story pages) and hidden on
// every GameResumed; resume, settings and exit (exit asks first).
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

  void Show();
  void Hide();
  void EmitExit();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

}  // namespace velmora
