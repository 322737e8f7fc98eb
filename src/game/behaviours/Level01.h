#pragma once
// The first level's tutorial, shown until the player has finished it once: a marker and a hint
// at the first requirement counter, then, after a tap, a marker sliding over the field with
// the hint to slide through matching tiles. Collecting tiles of the first required type ends it.
// The first hint's text stands beside the field where the window leaves room (above, under or
// beside the counters, clear of the overlay), the sliding hint's over it on a plate, inside
// the window; the level's clock waits while the hints are up.
#include <string>

#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Language.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class GameObject;
class TextLabel;

class Level01 : public Component {
 public:
  enum class State { Idle = 0, RequirementHint = 1, SlidingHint = 2, Done = 3 };

  static constexpr const char* effectTemplate = "TutorialEffect";
  static constexpr const char* textTemplate = "TutorialText";
  // The tutorial's hints, shown in the player's language.
  static constexpr const char* requirementText = N_("Collect these required parts");
  static constexpr const char* slideText = N_("Slide through matching tiles");

  Ref<GameObject> effect;
  Ref<GameObject> text;
  Ref<TextLabel> textLabel;
  Curve textZoomCurve = Curve::EaseInOut(0, 0.9f, 1, 1.25f);
  Curve slideAnimCurveX = Curve::EaseInOut(0, 0, 2, 1);
  Curve slideAnimCurveY = Curve::EaseInOut(0, 0, 2, 2);
  State state = State::Idle;
  float minStateDuration = 0.5f;
  // The first hint's line is never drawn shorter than this (screen pixels) beside the field;
  // where it would be, it goes over the field's top row.
  float minLinePixels = 16;
  // Where the first hint's line was put, at its largest (screen pixels, y up), and whether
  // that is over the field for want of room beside it.
  Rect hintRect{};
  bool hintOverField = false;
  float stateTime = 0;

  void Resume();
  void TilesCollected(const std::string& sprite, int amount);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PlaceRequirementHint();
  void FitSlideHint();
  void HoldClock(bool hold);
  bool subscribed_ = false;
  bool resumeSubscribed_ = false;
  bool waitingForPlay_ = false;  // the first hint shows under the start pages
};

}  // namespace velmora
