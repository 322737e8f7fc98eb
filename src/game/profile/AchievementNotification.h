#pragma once
// The short "Achieved: …" banner: fades in, stays, fades out over game time, then removes
// its scene object. Banners raised together wait their turn, each starting when the one before
// it has gone; none starts while the loading screen still covers the scene. A banner showing
// stays the last of its overlay, drawn over the dialogs that open after it.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace velmora {

class CanvasGroup;
class Text;

class AchievementNotification : public Component {
 public:
  Ref<Text> text;
  float fadeTime = 1;
  float showTime = 2;
  float startedTime = 0;

  void SetText(const std::string& value);
  // The group alpha t seconds after the start.
  float AlphaAt(float t) const;

  void Start() override;
  void Update() override;

 private:
  // Answers whether this banner's turn has come, starting its clock when it does.
  bool TakeTurn();
  Ref<CanvasGroup> group_;
  std::string pending_;
  bool showing_ = false;
};

}  // namespace velmora
