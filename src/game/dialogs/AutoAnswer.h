#pragma once
// Unattended play: while enabled, every dialog answers with its default control `delay`
// seconds of unscaled time after it opens (most dialogs open while game time stands still):
// next page, close the stars dialog, no ad, quit the continue dialog.
namespace velmora {

struct AutoAnswer {
  static inline bool enabled = false;
  static inline float delay = 1.0f;
};

}  // namespace velmora
