#pragma once
// A vertical list taller than its rectangle. The content (a child anchored to the view's top)
// moves up and down inside the view, which clips both what it draws and what catches the
// pointer to its own rectangle. The mouse wheel over the view, a drag (one that starts on a
// control inside it too: a few pixels of vertical travel turn the press into a scroll and the
// control gets no click) and the keyboard focus (a focused control scrolls into view) move it.
#include "engine/Ref.h"
#include "engine/ui/Selectable.h"

namespace velmora {

class UIRect;

class ScrollView : public Selectable {
 public:
  Ref<UIRect> content;
  float wheelStep = 80;  // canvas units per wheel notch

  ScrollView();

  // 0 shows the content's top; maxScroll() its bottom.
  float scrollPosition() const { return position_; }
  float maxScroll();
  void SetScrollPosition(float p);
  void ScrollBy(float units) { SetScrollPosition(position_ + units); }
  // Scrolls the least that brings the element (a descendant of content) whole into view.
  void Reveal(UIRect* element);
  // Wheel notches over the view (positive away from the player: towards the top).
  void Wheel(float notches) { ScrollBy(-notches * wheelStep); }

  void Update() override;
  void HandlePointerDown(Vec2 screen) override;
  void HandleDrag(Vec2 screen) override;

  // The scroll view whose rectangle clips obj, or null.
  static ScrollView* Around(const GameObject* obj);

 private:
  void Apply();
  float position_ = 0;
  float dragFromY_ = 0;
  float dragFromPosition_ = 0;
};

}  // namespace velmora
