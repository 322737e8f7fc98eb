#pragma once
// Whether the pointer is over an on-screen control, from the input backend when one exists.
namespace velmora {

class PointerState {
 public:
  static bool OverUI();
};

}  // namespace velmora
