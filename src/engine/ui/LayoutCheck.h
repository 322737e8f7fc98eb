#pragma once
// Checks what the last frame showed, from the rectangles it was drawn in (no pixels): every
// visible control and text lies inside the window, no two of them overlap within one layer
// (a dialog's dimmed backdrop starts a layer of its own, and so does each root canvas), no
// picture cuts across a text of its layer (one wholly behind the text, or the text's own
// parent or child, is its background or icon), no control or picture drawn after a text
// covers it, a control's label stays on the control, no text overflows its rectangle even at
// its smallest size, and no text is drawn smaller than kMinTextPixels. World text counts as
// well: cut by the window's edge or its camera's clip, or covered by the overlay of a root
// canvas before any backdrop. Text inside a scroll view or a camera's clip counts where the
// clip shows it, and is cut when only part of it shows. Each problem is one line naming the
// elements.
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
