/*
 * Fit turns the measured fields into the view's place and the camera's range, so those must be
 * filled in first. Settle is static and takes that range and the pitch as arguments.
 */
#include "game/navigation/StoneView.h"

#include <algorithm>
#include <cmath>

namespace velmora {

void StoneView::Fit(float wpp) {
  viewLow = roomLow;
  viewHigh = roomHigh;
  scrolls = pitch > 0 && (high - low) / wpp > roomHigh - roomLow + 1;
  if (!scrolls) {
    const float lowAt = (low - fitted) / wpp + screenMiddle, highAt = (high - fitted) / wpp + screenMiddle;
    const bool inside = lowAt >= roomLow - 1 && highAt <= roomHigh + 1;
    min = max = inside ? fitted : (low + high) * 0.5f - ((roomLow + roomHigh) * 0.5f - screenMiddle) * wpp;
    return;
  }
  const float room = (roomHigh - roomLow) * wpp;
  // With room 10, box 2 and pitch 3 this gives floor(8 / 3) + 1 = 3 stones. The 1e-3 keeps an
  // exact fit from rounding down, and max keeps one stone when none fits.
  const int whole = std::max(1, static_cast<int>(std::floor((room - box) / pitch + 1e-3f)) + 1);
  const float span = (static_cast<float>(whole - 1) * pitch + box) / wpp;
  viewLow = (roomLow + roomHigh - span) * 0.5f;
  viewHigh = viewLow + span;
  // The camera's centre where the first stones meet the view's low edge, and the last ones
  // its high edge.
  min = low - (viewLow - screenMiddle) * wpp;
  max = high - (viewHigh - screenMiddle) * wpp;
}

float StoneView::Settle(float v, float lo, float hi, float pitch) {
  if (lo >= hi || pitch <= 0) return lo > hi ? v : lo;
  return std::clamp(lo + std::round((v - lo) / pitch) * pitch, lo, hi);
}

}  // namespace velmora
