#pragma once
// One axis of the map's view of whole stones: from the room between the bars (screen pixels)
// and the stones' boxes along the axis (world units, a pitch apart), where the view stands on
// screen and where the camera's centre may go. Stones that fit keep the fitted place (or the
// room's middle, when they would reach past the room there); stones that do not fit show as
// many of them whole as the room holds, in its middle, and scroll.
namespace velmora {

struct StoneView {
  float roomLow = 0, roomHigh = 0;  // screen pixels
  float low = 0, high = 0;          // world: the first box's low edge, the last box's high edge
  float box = 0, pitch = 0;         // world: one box's length, and from one stone to the next
  float screenMiddle = 0;           // screen pixels: where the camera's centre is drawn
  float fitted = 0;                 // world: the camera's centre as the fit left it

  // What Fit works out.
  float viewLow = 0, viewHigh = 0;  // screen pixels
  float min = 0, max = 0;           // world: the camera's centre
  bool scrolls = false;

  void Fit(float worldPerPixel);
  // The place nearest v, from lo to hi, at which whole stones show (v itself when lo > hi).
  static float Settle(float v, float lo, float hi, float pitch);
};

}  // namespace velmora
