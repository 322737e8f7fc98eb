#pragma once
// Unattended play: while enabled, every dialog answers with its default control `delay`
// seconds of unscaled time after it opens (most dialogs open while game time stands still):
// next page, close the stars dialog, no ad, quit the continue dialog. With `ads` set the
// continue and double-coins dialogs take the advertisement instead, when one is loaded, and fall
// back to their default answer if no reward has come `adPatience` seconds later.
namespace velmora {

struct AutoAnswer {
  static inline bool enabled = false;
  static inline float delay = 1.0f;
  static inline bool ads = false;
  static inline float adPatience = 20.0f;
};

}  // namespace velmora
