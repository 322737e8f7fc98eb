#pragma once
// The story dialog: a speech panel that drops in from above and a character picture that slides
// in from the left, one page of text at a time. The game is paused while it is open. Its last
// page says where the next press leads: into play after the start pages, back into the level
// (Retry, through the map's dialog before a level) after the failure pages, whose skip control
// leads to the map.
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
  // The labels of the next and skip controls.
  Ref<Text> nextLabel;
  Ref<Text> skipLabel;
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
  // The next control: the next page, or on the failure pages' last one, a retry.
  void Continue();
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
  void ShowLabels();
  bool failure_ = false;  // the pages of a lost level
  double pageShownAt_ = 0;
  int slides_ = 0;  // slide routines running
};

}  // namespace velmora
