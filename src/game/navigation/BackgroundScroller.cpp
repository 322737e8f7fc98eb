#include "game/navigation/BackgroundScroller.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(BackgroundScroller);

void BackgroundScroller::Start() {
  Image* img = GetComponent<Image>();
  imageWidth_ = img && img->sprite ? static_cast<float>(img->sprite->width) : 0;
  // Pixels are known only once drawn; the element's own width stands in until then.
  if (imageWidth_ <= 0)
    if (UIRect* r = GetComponent<UIRect>()) imageWidth_ = r->sizeDelta.x;
  if (UIRect* r = GetComponent<UIRect>()) startPos_ = r->anchoredPosition;
}

void BackgroundScroller::Update() {
  UIRect* r = GetComponent<UIRect>();
  if (!r || imageWidth_ <= 0) return;
  Vec2 pos = r->anchoredPosition;
  pos.x -= scrollSpeed * Time::deltaTime;
  const float scale = transform().LocalScale().x;
  if (!pingPong) {
    const float moved = std::abs(pos.x - startPos_.x);
    if (moved >= imageWidth_ * scale) pos = {startPos_.x - (moved - imageWidth_ * scale), startPos_.y};
  } else {
    // Turns where an edge of the (possibly enlarged) picture meets the window's edge; the
    // picture is centred on its anchor, so that is half the overhang either way. Kept inside
    // it too, so a window made narrower or taller never shows past an edge.
    const float w = r->rect().width * scale;
    Canvas* c = r->canvas();
    const float s = c ? static_cast<float>(Screen::width) / c->scaleFactor() : static_cast<float>(Screen::width);
    const float reach = std::max(0.0f, (w - s) * 0.5f);
    if (pos.x < -reach || pos.x > reach) {
      const bool tooFarLeft = pos.x < -reach;
      pos.x = std::clamp(pos.x, -reach, reach);
      // A positive speed moves the picture left.
      if (tooFarLeft == (scrollSpeed > 0)) scrollSpeed = -scrollSpeed;
    }
  }
  r->anchoredPosition = pos;
}

}  // namespace velmora
