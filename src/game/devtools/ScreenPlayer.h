#pragma once
// Plays a level as a person with a mouse does, from what the last frame showed and nothing
// else: the pictures the frame drew in the world and where they stood on the screen
// (DrawnSprites), and the on-screen controls as they stand. It never asks the level, the
// stones or the physics anything, and it acts only through pointer events at window pixels,
// which take the same path as a real mouse's.
//
// It reads which kinds the goal counters over the field still show, and slides over stones of
// such a kind that touch one another on the screen, the largest group first; now and then it
// sets off a bomb or a rocket it can see. Once a dialog's answer (next page, continue, no
// thanks, give up, take) has stood still for a moment it presses it. While it sees no goal
// counter, or no stone it could press, it does nothing: a level that does not show them
// cannot be played.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class Selectable;

class ScreenPlayer : public Component {
 public:
  int explodeChance = 10;      // percent, per decision, of setting off a bomb or rocket in view
  float answerDelay = 1.0f;    // real seconds an answer stands in view before it is pressed
  float settleSeconds = 0.3f;  // game seconds after letting go before the next look
  float recentSeconds = 2.0f;  // game seconds the stones of the last slide are left be
  float refusedSeconds = 4.0f; // game seconds the stones of a slide that took nothing are left be
  // Game seconds with nothing to do before stones that never come to rest are taken moving.
  float restlessSeconds = 1.5f;
  // Stones touch on the screen when their centres are at most this many stone widths apart: a
  // diagonal neighbour stands 1.6 widths away, the stone after the next 2.3.
  static constexpr float touchWidths = 2.0f;
  // A stone right beside another (1.2 widths away), not across a corner.
  static constexpr float thawWidths = 1.35f;

  struct Stone {
    std::uint64_t id = 0;  // what the record calls its object
    const Sprite* picture = nullptr;
    Vec2 at;  // the centre of its picture, screen pixels
    float width = 0;
  };
  // What one look at the last frame found.
  struct Sight {
    std::vector<Stone> stones;          // the stones a press would reach, but bombs and rockets
    std::vector<Stone> blasts;          // bombs and rockets a press would set off
    std::vector<Stone> frozen;          // stones under frost, which a collection beside thaws
    std::vector<const Sprite*> wanted;  // the kinds the goal counters in view show
    std::vector<Vec2> rings;            // where selection rings are drawn
  };
  static Sight Look();
  // The groups of at least two stones of one kind that touch one another, each in an order in
  // which every stone touches one before it.
  static std::vector<std::vector<Stone>> Groups(const std::vector<Stone>& stones);
  // The group to slide over: the most stones the counters want and the most frost thawed (a
  // wanted kind's counting double); empty when no group does either.
  static std::vector<Stone> Choose(const Sight& sight, const std::vector<std::vector<Stone>>& groups);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool Answer();
  void Decide();
  void Slide();
  // Where the stone stands in the last frame; false when it is no longer in view.
  static bool Find(std::uint64_t id, Vec2& at);
  static float Width(std::uint64_t id);

  enum class Step { Look, Sliding, Waiting };
  Step step_ = Step::Look;
  std::vector<std::uint64_t> path_;
  size_t next_ = 0;
  Vec2 last_{};
  Vec2 pressedAt_{};
  float pressedWidth_ = 0;
  double waitUntil_ = 0;
  double releasedAt_ = 0;  // real time of letting go
  bool looked_ = false;    // whether the slide was taken has been looked at
  bool tapAgain_ = false;  // this level collects with a second press, not a release
  // The answer in view and since when (real time).
  Ref<Selectable> answer_;
  double answerSince_ = 0;
  const char* missing_ = nullptr;  // what the last look missed, said once
  // Where each stone stood the frame before, so that only stones at rest are picked.
  std::unordered_map<std::uint64_t, Vec2> before_;
  std::unordered_set<std::uint64_t> duds_;  // bombs and rockets that did nothing when pressed
  std::unordered_set<std::uint64_t> refused_;  // the stones of a slide that took nothing, for a while
  double refusedUntil_ = 0;
  std::vector<std::uint64_t> recent_;  // the stones of the last slide
  double recentUntil_ = 0;
  double idleSince_ = -1;  // game time since which no look found anything to do
};

}  // namespace velmora
