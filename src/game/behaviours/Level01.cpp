#include "game/behaviours/Level01.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "game/dialogs/Motion.h"
#include "game/goals/RequirementCounter.h"
#include "game/play/CameraFit.h"
#include "game/playfield/TileSpawner.h"
#include "game/goals/Timer.h"
#include "game/play/EventDispatcher.h"
#include "game/play/GameManager.h"
#include "game/profile/PlayerData.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Level01);

namespace {

float Now() { return static_cast<float>(Time::time); }

RequirementCounter* FirstCounter() {
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->requirementCounters.empty()) return nullptr;
  return gm->requirementCounters.front().Get();
}

// A point `depth` in front of p toward the camera, on the line of sight through p: straight
// along z, a perspective view would show the marker and its text off the counter. Never
// nearer than half way to the camera.
Vec3 InFrontOf(Vec3 p, float depth) {
  Camera* cam = Camera::Main();
  if (!cam || cam->orthographic) return p + Vec3{0, 0, -depth};
  const Vec3 c = cam->transform().Position();
  const float gap = p.z - c.z;
  if (gap <= 0) return p + Vec3{0, 0, -depth};
  return p + (c - p) * (std::min(depth, gap * 0.5f) / gap);
}

}  // namespace

namespace {

// Where the requirement hint's line may go, in screen pixels (y up): the line's middle and
// the stretch across it that no overlay element stands in.
struct HintPlace {
  float x0 = 0, x1 = 0, y = 0;
  bool nearLeft = false;  // beside the signs, on their left: the line ends at x1
  bool beside = false;
  float share = 0;  // of the line's full size that fits
};

// The free stretch of [lo, hi] outside every blocked interval that holds the most of a line
// `want` wide centred at x (clamped into the stretch).
bool FreeStretch(std::vector<std::pair<float, float>> blocked, float lo, float hi, float x, float want,
                 float& from, float& to) {
  std::sort(blocked.begin(), blocked.end());
  float best = -1, at = lo;
  auto consider = [&](float a, float b) {
    if (b - a <= 0) return;
    const float w = std::min(want, b - a);
    const float c = std::clamp(x, a + w * 0.5f, b - w * 0.5f);
    // As much of the line as fits, then nearest the counter.
    const float score = w - 1e-3f * std::abs(c - x);
    if (score > best) {
      best = score;
      from = a;
      to = b;
    }
  };
  for (const auto& [a, b] : blocked) {
    consider(at, std::min(a, hi));
    at = std::max(at, b);
  }
  consider(at, hi);
  return best > 0;
}

}  // namespace

// The first hint's line goes where it covers neither the field, nor the signs and the
// marker's ring, nor the overlay's coins and clock, and stays inside the window: above the
// signs, under them, or beside them, whichever shows it largest (drawn smaller where the room
// is short). Its depth is the marker's.
void Level01::PlaceRequirementHint() {
  RequirementCounter* counter = FirstCounter();
  if (!counter) return;
  const Vec3 p = counter->transform().Position();
  // A hanging counter's sign swings below its hook: the marker rings the sign.
  Transform* sign = counter->transform().Find("Counter");
  const Vec3 ringed = sign ? sign->Position() : p;
  if (GameObject* e = effect.Get()) e->transform().SetPosition(InFrontOf(ringed, 2));
  GameObject* t = text.Get();
  GameManager* gm = GameManager::Instance();
  Camera* cam = Camera::Main();
  TextLabel* label = textLabel.Get();
  if (!t || !gm || !gm->level || !cam || !label || cam->orthographic) {
    if (t) t->transform().SetPosition(InFrontOf(p + Vec3{0, 1, 0}, 2));
    hintRect = {};
    return;
  }
  const float W = static_cast<float>(cam->pixelWidth()), H = static_cast<float>(cam->pixelHeight());
  const float m = std::max(8.0f, CameraFit::marginShare * std::min(W, H));

  std::vector<Vec3> corners;
  for (const auto& c : gm->requirementCounters)
    if (c) CameraFit::AddSpriteCorners(c->gameObject(), corners);
  for (const auto& g : gm->fieldSigns) CameraFit::AddSpriteCorners(g.Get(), corners);
  CameraFit::AddSpriteCorners(effect.Get(), corners);
  Rect signs{cam->WorldToScreenPoint(ringed).x, cam->WorldToScreenPoint(ringed).y, 0, 0};
  for (const Vec3& c : corners) {
    const Vec3 q = cam->WorldToScreenPoint(c);
    const float x1 = std::max(signs.x + signs.width, q.x), y1 = std::max(signs.y + signs.height, q.y);
    signs.x = std::min(signs.x, q.x);
    signs.y = std::min(signs.y, q.y);
    signs.width = x1 - signs.x;
    signs.height = y1 - signs.y;
  }
  const float fieldRight = (static_cast<float>(gm->level->fieldSize.x) - 1) * TileSpawner::columnPitch + 0.5f;
  const float fieldTop = std::max(cam->WorldToScreenPoint({-0.5f, gm->FieldHeight(), 0}).y,
                                  cam->WorldToScreenPoint({fieldRight, gm->FieldHeight(), 0}).y);

  // The line's height on screen at its largest, and how wide it is for that height: from its
  // last drawing (shrinking keeps the proportions), else from its length.
  const Vec3 anchor = InFrontOf(ringed, 2);
  const float depth = cam->WorldToScreenPoint(anchor).z;
  const float zoom = std::max(1.0f, textZoomCurve.Evaluate(1));
  const Vec3 a = cam->WorldToScreenPoint(anchor), b = cam->WorldToScreenPoint(anchor + Vec3{0, label->characterSize, 0});
  const float lineH = std::abs(b.y - a.y) * zoom;
  if (lineH <= 0) return;
  const Rect& drawn = label->drawnRect();
  const float aspect = label->drawnFrame() >= 0 && drawn.height > 0 ? drawn.width / drawn.height
                                                                    : 0.5f * static_cast<float>(label->text.size());
  const float want = lineH * aspect;

  const std::vector<Rect> hud = CameraFit::OverlayElements(gm->canvasOverlay.Get());
  const float gap = 0.2f * lineH;
  // The stretch of [lo, hi] across the band y0..y1 that no overlay element (nor, beside, the
  // signs) stands in, nearest x.
  auto stretch = [&](float y0, float y1, bool withSigns, float lo, float hi, float x, float& from, float& to) {
    std::vector<std::pair<float, float>> blocked;
    for (const Rect& r : hud)
      if (r.y < y1 + gap && r.y + r.height > y0 - gap) blocked.emplace_back(r.x - gap, r.x + r.width + gap);
    if (withSigns) blocked.emplace_back(signs.x - gap, signs.x + signs.width + gap);
    return FreeStretch(blocked, lo, hi, x, want, from, to);
  };
  const float cx = signs.x + signs.width * 0.5f, cy = signs.y + signs.height * 0.5f;
  const float low = std::max(m, fieldTop + gap), high = H - m;
  std::vector<HintPlace> places;
  // A band from y0 to y1 for the line: how large it may be drawn there (a share of its full
  // size), and where its middle goes (at the band's end `stick`, or at y when inside).
  auto add = [&](float y0, float y1, float stick, bool beside, bool left) {
    if (y1 - y0 < 1) return;
    // A smaller line takes a thinner band, which may leave it a longer stretch: the largest
    // share whose band leaves a stretch as long as the line, by halving.
    HintPlace h{0, 0, 0, left, beside, 0};
    auto fits = [&](float share, HintPlace& out) {
      const float half = 0.5f * lineH * share;
      out.y = std::clamp(stick, y0 + half, y1 - half);
      const float b0 = out.y - half, b1 = out.y + half;
      const bool found = beside ? (left ? stretch(b0, b1, true, m, signs.x, signs.x, out.x0, out.x1)
                                        : stretch(b0, b1, true, signs.x + signs.width, W - m, signs.x + signs.width, out.x0, out.x1))
                                : stretch(b0, b1, false, m, W - m, cx, out.x0, out.x1);
      return found && out.x1 - out.x0 >= want * share;
    };
    float lo = 0, hi = std::min(1.0f, (y1 - y0) / lineH);
    if (fits(hi, h)) {
      lo = hi;
    } else {
      for (int i = 0; i < 12; ++i) {
        const float mid = (lo + hi) * 0.5f;
        (fits(mid, h) ? lo : hi) = mid;
      }
    }
    if (lo <= 0 || !fits(lo, h)) return;
    h.share = lo;
    places.push_back(h);
  };
  add(std::max(low, signs.y + signs.height + gap), high, -1e9f, false, false);  // above the signs
  add(low, std::min(high, signs.y - gap), 1e9f, false, false);                  // under them
  // Beside them, as tall as the room both ways from their middle allows.
  const float reach = std::min(cy - low, high - cy);
  add(cy - reach, cy + reach, cy, true, false);
  add(cy - reach, cy + reach, cy, true, true);
  // A line smaller than this at the pulse's smallest is not read: then the line goes under the
  // signs after all, over the field's top rows (the clock waits meanwhile), on a plate, as
  // near the signs as the overlay's corners let it be drawn full size.
  const float smallest = lineH / zoom * std::min(1.0f, textZoomCurve.Evaluate(0));
  auto small = [&](const HintPlace& h) { return h.share * smallest < minLinePixels; };
  places.erase(std::remove_if(places.begin(), places.end(), small), places.end());
  label->plate = nullptr;
  if (places.empty()) {
    HintPlace over{m, W - m, signs.y - gap - lineH * 0.5f, false, false, std::min(1.0f, (W - 2 * m) / want)};
    bool tried = false;
    for (int row = 0; row < 4 && !(tried && !small(over)); ++row) {
      const float top = signs.y - gap - static_cast<float>(row) * lineH * 0.5f;
      add(std::max(m, top - lineH), top, 1e9f, false, false);
      if (!places.empty() && (!tried || places.back().share > over.share)) {
        over = places.back();
        tried = true;
      }
      places.clear();
    }
    places.push_back(over);
    label->plate = Assets::GetSprite("label-plate");
  }
  // The largest line wins; at about the same size the order above decides.
  const HintPlace* best = &places.front();
  for (const HintPlace& h : places)
    if (h.share > best->share * 1.05f) best = &h;
  const float w = want * best->share;
  float x = std::clamp(cx, best->x0 + w * 0.5f, best->x1 - w * 0.5f);
  if (best->beside) x = best->nearLeft ? best->x1 - w * 0.5f : best->x0 + w * 0.5f;
  t->transform().SetPosition(cam->ScreenToWorldPoint({x, best->y, depth}));
  // Drawn smaller by its width: the same share of its height.
  label->maxWidth = label->characterSize * aspect * best->share;
  const float h = lineH * best->share;
  hintRect = {x - w * 0.5f, best->y - h * 0.5f, w, h};
  hintOverField = label->plate != nullptr;
}

// The sliding hint's line, at its largest, no wider than the window less its margins.
void Level01::FitSlideHint() {
  GameObject* t = text.Get();
  TextLabel* label = textLabel.Get();
  Camera* cam = Camera::Main();
  if (!t || !label || !cam) return;
  const float W = static_cast<float>(cam->pixelWidth()), H = static_cast<float>(cam->pixelHeight());
  const float m = std::max(8.0f, CameraFit::marginShare * std::min(W, H));
  const Vec3 at = t->transform().Position();
  const Vec3 a = cam->WorldToScreenPoint(at), b = cam->WorldToScreenPoint(at + Vec3{1, 0, 0});
  const float perUnit = std::abs(b.x - a.x);
  if (perUnit <= 0) return;
  // Centred where it stands: the room is twice the way to the nearer side.
  const float room = 2 * std::min(a.x - m, W - m - a.x);
  label->maxWidth = std::max(0.1f, room / perUnit / std::max(1.0f, textZoomCurve.Evaluate(1)));
}

void Level01::Start() {
  EventDispatcher::TilesCollected.Subscribe(this, &Level01::TilesCollected);
  subscribed_ = true;
  PlayerData* pd = PlayerData::Instance();
  PlayerData::LevelData* record = pd ? pd->LevelDataFor(0) : nullptr;
  if (record && record->tutorialShown) {
    state = State::Done;
    return;
  }
  GameManager::ResumedPlaying.Subscribe(this, &Level01::Resume);
  resumeSubscribed_ = true;
  textZoomCurve.wrap = Curve::Wrap::PingPong;
  slideAnimCurveX.AddKey(1, 0);
  state = State::Idle;
  // The first hint comes up at once, beside the welcome pages, so a new player sees what to
  // collect while reading them. Its half second starts when play does; the pages' taps turn
  // pages only. A level that starts playing without pages raises no resume, so this also
  // starts the tutorial there.
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const bool underPages = gm->GameState() == GameManager::State::StartDialog;
  Resume();
  waitingForPlay_ = underPages && state == State::RequirementHint;
}

void Level01::HoldClock(bool hold) {
  if (GameManager* gm = GameManager::Instance())
    if (Timer* t = gm->timer.Get()) t->held = hold;
}

void Level01::OnDestroy() {
  HoldClock(false);
  if (subscribed_) EventDispatcher::TilesCollected.Unsubscribe(this, &Level01::TilesCollected);
  if (resumeSubscribed_) GameManager::ResumedPlaying.Unsubscribe(this, &Level01::Resume);
}

void Level01::Resume() {
  stateTime = Now();
  if (waitingForPlay_) {
    waitingForPlay_ = false;  // the pages closed: the hint stays, and its clock starts now
    return;
  }
  switch (state) {
    case State::Idle: {
      RequirementCounter* counter = FirstCounter();
      if (!counter) {
        Log::Warning("Level01: no requirement counter to point at");
        return;
      }
      if (!Assets::HasTemplate(effectTemplate) || !Assets::HasTemplate(textTemplate)) {
        Log::Warning("Level01: no tutorial templates");
        return;
      }
      effect = Assets::Instantiate(effectTemplate);
      GameObject* t = Assets::Instantiate(textTemplate);
      text = t;
      textLabel = t->GetComponent<TextLabel>();
      if (!textLabel)
        if (Transform* child = t->transform().Find("Text")) textLabel = child->gameObject()->GetComponent<TextLabel>();
      if (TextLabel* l = textLabel.Get()) l->Localize(std::string(requirementText));
      PlaceRequirementHint();
      state = State::RequirementHint;
      Log::Info("Tutorial: requirement hint");
      break;
    }
    case State::RequirementHint:
      if (GameObject* t = text.Get()) t->transform().SetPosition({2, 2, -1});
      if (TextLabel* l = textLabel.Get()) {
        // Over the stones it shows the slide on: on a plate, as wide as the window lets it be.
        l->plate = Assets::GetSprite("label-plate");
        l->Localize(std::string(slideText));
      }
      FitSlideHint();
      if (GameObject* e = effect.Get()) e->transform().SetPosition({0, 0.5f, -0.2f});
      state = State::SlidingHint;
      Log::Info("Tutorial: sliding hint");
      break;
    case State::SlidingHint:
    case State::Done:
      break;
  }
}

void Level01::Update() {
  if (state != State::RequirementHint && state != State::SlidingHint) return;
  HoldClock(true);
  const float t = std::fmod(Now(), 2.0f);
  if (GameObject* g = text.Get()) {
    const float s = 1 + (textZoomCurve.Evaluate(t) - 1) * Motion::Share();
    g->transform().SetLocalScale({s, s, s});
  }
  // The camera still moves while the level opens.
  if (state == State::RequirementHint) PlaceRequirementHint();
  if (state == State::SlidingHint) {
    if (GameObject* e = effect.Get()) e->transform().SetPosition({slideAnimCurveX.Evaluate(t), slideAnimCurveY.Evaluate(t), -0.2f});
    FitSlideHint();
  }
  if (!waitingForPlay_ && Now() - stateTime >= minStateDuration && Input::GetPointerDown() &&
      state == State::RequirementHint)
    Resume();
}

void Level01::TilesCollected(const std::string& sprite, int) {
  if (state != State::SlidingHint) return;
  RequirementCounter* counter = FirstCounter();
  const Sprite* required = counter ? counter->GetSprite() : nullptr;
  if (!required || required->name != sprite) return;
  state = State::Done;
  HoldClock(false);
  if (PlayerData* pd = PlayerData::Instance()) pd->SeenTutorial(0);
  Log::Info("Tutorial: done");
  if (GameObject* e = effect.Get()) Destroy(e);
  if (GameObject* t = text.Get()) Destroy(t);
}

}  // namespace velmora
