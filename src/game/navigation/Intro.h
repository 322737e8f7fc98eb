#pragma once
// The intro of a first start: a voice-over while a wide picture pans across the screen, then
// the picture fades out and the level map loads. It can be skipped.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace velmora {

class AudioSource;
class Image;

class Intro : public Component {
 public:
  Ref<Image> image;
  Ref<AudioSource> voice;
  int imageLeftEdge = 0;   // the picture's local x at the start of the voice-over
  int imageRightEdge = 0;  // and at its end

  Routine Finish();
  // Straight to the map.
  void Skip();

  void Start() override;
  void Update() override;

 private:
  void LoadMap();
  bool leaving_ = false;
};

}  // namespace velmora
