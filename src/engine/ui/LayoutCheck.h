#pragma once
// Checks the overlay as it was last drawn, from the rectangles it knows (no pixels): every
// visible control and text lies inside the window, no two of them overlap within one layer
// (a dialog's dimmed backdrop starts a layer of its own, and so does each root canvas), no
// picture cuts across a text of its layer (one wholly behind the text, or the text's own
// parent or child, is its background or icon), and no text overflows its rectangle even at
// its smallest size, and no text (on-screen or world text on screen) is drawn smaller than
// kMinTextPixels. Elements inside a scroll view count where the view shows them. Each problem
// is one line naming the elements.
#include <string>
#include <vector>

namespace velmora {

class GameObject;

class LayoutCheck {
 public:
  // The smallest text a player reads without leaning in: the size shrinking text stops at.
  static constexpr float kMinTextPixels = 11;

  static std::vector<std::string> Problems();
  // "Root/Panel/Button": the element's place in its hierarchy, for messages.
  static std::string PathOf(const GameObject* obj);
};

}  // namespace velmora
