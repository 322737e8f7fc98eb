/*
 * Collects the screen rectangles of world sprites in one shared record, filled by either of two
 * routes. A drawn frame calls Begin, which stamps the frame number and empties the list, before
 * its sprites are added. If the frame ends without that stamp, MeasurePass has Measure rebuild the
 * list through the same Begin and Add. Add only appends, so Begin has to come first.
 */
#include "engine/render/DrawnSprites.h"

#include <algorithm>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace velmora {

namespace {
struct Record {
  bool kept = false;
  long frame = -1;
  std::vector<DrawnSprite> shown;
  // Scratch lists for Measure, held here so their storage is reused from frame to frame.
  std::vector<Camera*> cameras;
  std::vector<std::pair<float, Renderer*>> order;
};

Record& R() {
  static Record r;
  return r;
}

class MeasurePass : public EngineSystem {
 public:
  void EndFrame() override {
    // A matching stamp means drawing already filled the record this frame.
    if (DrawnSprites::Kept() && DrawnSprites::Frame() != Time::frameCount) DrawnSprites::Measure();
  }
  // Measured in the poses a frame draws, as a window's record is.
  bool ShowsDrawing() const override { return DrawnSprites::Kept(); }
  void BeforeSceneUnload() override { DrawnSprites::Clear(); }
};
}  // namespace

void DrawnSprites::Keep(bool on) {
  R().kept = on;
  if (!on) Clear();
}

bool DrawnSprites::Kept() { return R().kept; }

const std::vector<DrawnSprite>& DrawnSprites::Last() { return R().shown; }

long DrawnSprites::Frame() { return R().frame; }

void DrawnSprites::Begin() {
  Record& r = R();
  r.frame = Time::frameCount;
  r.shown.clear();
}

void DrawnSprites::Add(const SpriteRenderer& sprite, const Camera& cam, const Vec3 corners[4]) {
  // Inverted start values let the first corner set all four bounds: corners at x 10, 10, 50, 50
  // give x 10, width 40.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = cam.WorldToScreenPoint(corners[i]);
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  Rect rect{x0, y0, x1 - x0, y1 - y0};
  // A camera that draws into part of the window shows only what falls inside it.
  if (cam.Clips() && !sprite.unclipped) {
    rect = rect.Intersection(cam.clipRect);
    // Leaving before emplace_back keeps a fully clipped sprite from adding an empty entry.
    if (rect.width <= 0 || rect.height <= 0) return;
  }
  DrawnSprite& d = R().shown.emplace_back();
  d.rect = rect;
  const GameObject* g = sprite.gameObject();
  d.picture = sprite.Shown();
  d.name = g->name;
  const Transform* parent = g->transform().Parent();
  d.owner = parent ? parent->gameObject()->name : std::string();
  // An object without a parent is its own top.
  const Transform* top = &g->transform();
  while (top->Parent()) top = top->Parent();
  d.thing = top->gameObject()->creationNumber();
}

void DrawnSprites::Measure() {
  Begin();
  Record& r = R();
  RenderSystem* rs = RenderSystem::Current();
  RenderSystem::DrawingCameras(r.cameras);
  for (Camera* cam : r.cameras) {
    RenderSystem::WorldDrawOrder(*cam, r.order);
    for (auto& [depth, renderer] : r.order) {
      auto* sprite = dynamic_cast<SpriteRenderer*>(renderer);
      Vec3 c[4];
      // Quad fills c, so InView must be tested after it.
      if (!sprite || sprite->EffectiveColor().a <= 0 || !sprite->Quad(rs, c) || !RenderSystem::InView(*cam, c)) continue;
      Add(*sprite, *cam, c);
    }
  }
}

void DrawnSprites::Clear() {
  Record& r = R();
  // kept is untouched, so recording carries on after a scene unload.
  r.frame = -1;
  r.shown.clear();
}

std::unique_ptr<EngineSystem> DrawnSprites::Pass() { return std::make_unique<MeasurePass>(); }

}  // namespace velmora
