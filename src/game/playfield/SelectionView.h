#pragma once
// Draws the player's selection so it reads at a glance: a glowing ring behind every selected
// stone, a bar between each stone and the next in the order they were taken, and the count so
// far beside the last one. A slide let go without collecting shakes its rings in red for a
// moment. Follows the level controller's selection every frame; sprites are
// kept and reused, so holding a slide does not allocate.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace velmora {

class SpriteRenderer;
class TextLabel;

class SelectionView : public Component {
 public:
  Color tint{1.0f, 0.93f, 0.5f, 0.95f};
  float ringSize = 1.4f;
  float linkWidth = 0.3f;

  // What is drawn now (tests): rings and links shown, and the count's text ("" when hidden).
  int ringsShown() const { return ringsShown_; }
  int linksShown() const { return linksShown_; }
  const TextLabel* count() const { return count_.Get(); }
  int refusedShown() const { return refusedShown_; }
  float refusedSeconds = 0.4f;

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  size_t shownCount_ = 0;  // the count the label shows
  SpriteRenderer* Piece(std::vector<Ref<SpriteRenderer>>& pool, size_t i, const char* sprite);
  std::vector<Ref<SpriteRenderer>> rings_, links_;
  Ref<TextLabel> count_;
  int ringsShown_ = 0, linksShown_ = 0, refusedShown_ = 0;
  std::vector<Vec3> refused_;
  double refusedAt_ = -1;
};

}  // namespace velmora
