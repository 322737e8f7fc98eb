#include "game/navigation/BackgroundScroller.h"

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
    const float w = r->rect().width;
    Canvas* c = r->canvas();
    const float s = c ? static_cast<float>(Screen::width) / c->scaleFactor() : static_cast<float>(Screen::width);
    const float p = pos.x * w / imageWidth_;
    if (p + (w - s) < 0 || (w - s) - p < 0) scrollSpeed = -scrollSpeed;
  }
  r->anchoredPosition = pos;
}

}  // namespace velmora
