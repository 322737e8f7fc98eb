#pragma once
// The story dialog: a speech panel that drops in from above and a character picture that slides
// in from the left, one page of text at a time. The game is paused while it is open.
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "game/play/Level.h"

namespace velmora {

class GameObject;
class Image;
class Text;
class UIRect;

class DialogHandler : public Component {
 public:
  // Found as the children "Panel", "Character" and "Panel/Text" when not set.
  Ref<UIRect> dialogPanel;
  Ref<Image> character;
  Ref<Text> text;
  // Shown with the pages: catches the pointer over the whole screen, so what lies under the
  // pages (the pause control) neither answers nor takes the keyboard focus from them.
  Ref<GameObject> blocker;
  float animationDuration = 1;
  Curve animationCurve = DefaultCurve();
  int index = 0;
  std::optional<std::vector<Level::Dialog>> dialogArray;
  const Sprite* defaultCharacter = nullptr;
  Vec2 showPosCharacter, showPosDialog;
  Vec2 hidePosCharacter, hidePosDialog;

  // An ease-in: slow start, fast finish.
  static Curve DefaultCurve();

  void ShowDialog(const std::vector<Level::Dialog>& pages);
  void ShowNextPage();
  void HideDialog();
  bool IsOpen() const { return dialogArray.has_value(); }
  // Some story dialog shows pages right now.
  static bool AnyOpen();

  Routine AnimateAnchoredPosition(Ref<UIRect> element, Vec2 target, bool invert);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Show();
  void Hide();
  void ComputeHidePositions();
  // Puts the picture and the panel at their hidden places at once.
  void StayHidden();
  double pageShownAt_ = 0;
  int slides_ = 0;  // slide routines running
};

}  // namespace velmora
