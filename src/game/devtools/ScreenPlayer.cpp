#include "game/devtools/ScreenPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/render/DrawnSprites.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(ScreenPlayer);

namespace {
// Real seconds after letting go at which the player looks whether the slide was taken: the
// answer to a refused slide has faded by then.
constexpr double kReleaseLook = 0.45;

// The answers a dialog of a level offers, in the order they are taken.
constexpr const char* kAnswers[] = {"Next", "Continue", "Take", "NoThanks", "GiveUp", "Resume"};

Vec2 Centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

bool InWindow(Vec2 p) {
  return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(Screen::width) && p.y < static_cast<float>(Screen::height);
}

// A stone's picture: the image a tile or a hanging stone shows.
bool IsStone(const DrawnSprite& d) {
  return d.picture && d.name == "Image" && (d.owner == "Tile" || d.owner == "ChainedStone");
}

bool Named(const Sprite* s, const char* name) { return s && s->name == name; }

// A selection ring stands around the point.
bool Ringed(const ScreenPlayer::Sight& s, Vec2 at, float width) {
  for (Vec2 r : s.rings)
    if ((r - at).Length() < 0.3f * width) return true;
  return false;
}

// How far apart two stones stand, in stone widths, the way the eye judges it: across the
// screen, and in depth from how large each is drawn (a camera with the usual 60 degree view).
float Apart(const ScreenPlayer::Stone& a, const ScreenPlayer::Stone& b) {
  const float mean = (a.width + b.width) * 0.5f;
  if (mean <= 0) return 1e9f;
  const float across = (a.at - b.at).Length() / mean;
  const float focal = static_cast<float>(Screen::height) * 0.5f / std::tan(30 * Mathf::Deg2Rad);
  const float deep = focal * std::fabs(1 / a.width - 1 / b.width);
  return std::sqrt(across * across + deep * deep);
}

// The control's centre when a click there reaches it.
bool Clickable(Selectable* s, Vec2& at) {
  auto* rect = s->GetComponent<UIRect>();
  if (!rect) return false;
  at = Centre(rect->ScreenRect());
  return InWindow(at) && UI::ControlAt(at) == s;
}
}  // namespace

void ScreenPlayer::Start() {
  DrawnSprites::Keep(true);
  Log::Info("Screen player: playing from what the window shows (" + std::to_string(Screen::width) + " x " +
            std::to_string(Screen::height) + ")");
}

void ScreenPlayer::OnDestroy() { DrawnSprites::Keep(false); }

ScreenPlayer::Sight ScreenPlayer::Look() {
  const std::vector<DrawnSprite>& drawn = DrawnSprites::Last();
  Sight s;
  // The signs over the field hang in front of it: a stone that shows over one of them is
  // pressed through the sign.
  std::vector<std::uint64_t> signs;
  for (const DrawnSprite& d : drawn)
    if ((d.name == "Sprite" && d.owner == "RequiredPart") || (d.name == "Counter" && d.owner == "RequirementCounter"))
      signs.push_back(d.thing);
  auto onSign = [&](Vec2 c, std::uint64_t self) {
    for (const DrawnSprite& e : drawn)
      if (e.thing != self && std::find(signs.begin(), signs.end(), e.thing) != signs.end() && e.rect.Contains(c)) return true;
    return false;
  };
  for (size_t i = 0; i < drawn.size(); ++i) {
    const DrawnSprite& d = drawn[i];
    const Vec2 c = Centre(d.rect);
    if (Named(d.picture, "selection-ring")) s.rings.push_back(c);
    if (d.picture && d.name == "Sprite" && d.owner == "RequiredPart" && InWindow(c)) {
      if (std::find(s.wanted.begin(), s.wanted.end(), d.picture) == s.wanted.end()) s.wanted.push_back(d.picture);
      continue;
    }
    if (!IsStone(d) || !InWindow(c) || UI::IsPointerOverControl(c) || onSign(c, d.thing)) continue;
    // Drawn over: frost or chains on the stone itself, or something else as large as half the
    // stone in front of its middle (a stone flying off), but not a coin flying past.
    bool covered = false, frost = false;
    const float area = d.rect.width * d.rect.height;
    for (size_t j = i + 1; j < drawn.size() && !covered; ++j) {
      const DrawnSprite& e = drawn[j];
      if (!e.rect.Contains(c)) continue;
      if (e.thing == d.thing) {
        covered = e.name == "OverlayImage" && e.picture && !Named(e.picture, "chains-0");
        frost = covered && Named(e.picture, "frozen-overlay");
      } else {
        covered = e.rect.width * e.rect.height >= 0.5f * area;
      }
    }
    const std::string& kind = d.picture->name;
    if (kind == "rock" || kind == "outoforder") continue;
    Stone stone{d.thing, d.picture, c, d.rect.width};
    if (covered) {
      if (frost) s.frozen.push_back(stone);
      continue;
    }
    (kind == "bomb" || kind == "fireworks-up" ? s.blasts : s.stones).push_back(stone);
  }
  return s;
}

std::vector<std::vector<ScreenPlayer::Stone>> ScreenPlayer::Groups(const std::vector<Stone>& stones) {
  std::vector<std::vector<Stone>> groups;
  std::vector<bool> seen(stones.size(), false);
  for (size_t start = 0; start < stones.size(); ++start) {
    if (seen[start]) continue;
    const Sprite* kind = stones[start].picture;
    // Breadth first: each stone is reached from one taken before it, as a slide needs.
    std::vector<Stone> group{stones[start]};
    seen[start] = true;
    for (size_t g = 0; g < group.size(); ++g)
      for (size_t k = 0; k < stones.size(); ++k) {
        if (seen[k] || stones[k].picture != kind) continue;
        if (Apart(group[g], stones[k]) > touchWidths) continue;
        seen[k] = true;
        group.push_back(stones[k]);
      }
    if (group.size() >= 2) groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<ScreenPlayer::Stone> ScreenPlayer::Choose(const Sight& sight, const std::vector<std::vector<Stone>>& groups) {
  auto wanted = [&](const Sprite* kind) {
    return std::find(sight.wanted.begin(), sight.wanted.end(), kind) != sight.wanted.end();
  };
  const std::vector<Stone>* best = nullptr;
  int bestScore = 0;
  for (const auto& group : groups) {
    int score = wanted(group.front().picture) ? 2 * static_cast<int>(group.size()) : 0;
    // A collection thaws the stones right beside it, not those across a corner.
    for (const Stone& f : sight.frozen)
      for (const Stone& g : group)
        if ((f.at - g.at).Length() <= thawWidths * std::max(f.width, g.width)) {
          score += wanted(f.picture) ? 2 : 1;
          break;
        }
    if (score > bestScore) {
      bestScore = score;
      best = &group;
    }
  }
  return best ? *best : std::vector<Stone>{};
}

float ScreenPlayer::Width(std::uint64_t id) {
  for (const DrawnSprite& d : DrawnSprites::Last())
    if (d.thing == id && IsStone(d)) return d.rect.width;
  return 0;
}

bool ScreenPlayer::Find(std::uint64_t id, Vec2& at) {
  for (const DrawnSprite& d : DrawnSprites::Last())
    if (d.thing == id && IsStone(d)) {
      at = Centre(d.rect);
      return InWindow(at);
    }
  return false;
}

bool ScreenPlayer::Answer() {
  Selectable* found = nullptr;
  Vec2 at;
  const std::vector<Selectable*> controls = UI::NavigableControls();
  for (const char* name : kAnswers) {
    for (Selectable* s : controls)
      if (s->gameObject()->name == name && Clickable(s, at)) {
        found = s;
        break;
      }
    if (found) break;
  }
  if (!found) {
    answer_.Reset();
    return false;
  }
  // A dialog zooms in: its answer is pressed once it has stood in view a moment.
  if (answer_.Get() != found) {
    answer_ = found;
    answerSince_ = Time::unscaledTime;
    return true;
  }
  if (Time::unscaledTime - answerSince_ < answerDelay) return true;
  Log::Info("Screen player: pressing " + found->gameObject()->name);
  Input::InjectPointerDown(at);
  Input::InjectPointerUp(at);
  answerSince_ = Time::unscaledTime;
  return true;
}

void ScreenPlayer::Decide() {
  Sight s = Look();
  const bool none = s.wanted.empty() || (s.stones.empty() && s.blasts.empty());
  const char* missing = s.wanted.empty() ? "Screen player: no goal counter in view, nothing to play for"
                        : none          ? "Screen player: no stone in view"
                                        : nullptr;
  if (missing && missing != missing_) Log::Info(missing);
  missing_ = missing;
  if (none) return;
  if (Time::time >= refusedUntil_) refused_.clear();
  if (Time::time >= recentUntil_) recent_.clear();
  std::erase_if(s.stones, [this](const Stone& st) {
    return refused_.count(st.id) > 0 || std::find(recent_.begin(), recent_.end(), st.id) != recent_.end();
  });
  // Stones at rest first: one falling into place would be gone from under the pointer. Stones
  // that never come to rest (hanging ones set swinging) are taken as they move, failing that.
  std::vector<Stone> moving;
  std::erase_if(s.stones, [&](const Stone& st) {
    auto it = before_.find(st.id);
    const bool still = it != before_.end() && (it->second - st.at).Length() <= 0.1f * st.width;
    if (!still && it != before_.end()) moving.push_back(st);
    return !still;
  });
  path_.clear();
  std::vector<Stone> group;
  // A bomb or rocket that stayed where it was when pressed is not pressed again.
  std::erase_if(s.blasts, [this](const Stone& st) { return duds_.count(st.id) > 0; });
  auto blast = [&] {
    path_.push_back(s.blasts[static_cast<size_t>(Random::Range(0, static_cast<int>(s.blasts.size())))].id);
  };
  if (!s.blasts.empty() && Random::Range(0, 100) < explodeChance) {
    blast();
  } else {
    const auto groups = Groups(s.stones);
    group = Choose(s, groups);
    if (group.empty() && !moving.empty() && Time::time - idleSince_ >= restlessSeconds) {
      std::vector<Stone> all = s.stones;
      all.insert(all.end(), moving.begin(), moving.end());
      group = Choose(s, Groups(all));
    }
    if (group.empty() && !s.blasts.empty()) {
      blast();
    } else if (group.empty()) {
      // Nothing wanted lies in pairs: stir the field with the largest group there is.
      for (const auto& g : groups)
        if (g.size() > group.size()) group = g;
    }
  }
  for (const Stone& st : group) path_.push_back(st.id);
  if (path_.empty()) {
    if (idleSince_ < 0) idleSince_ = Time::time;
    return;
  }
  idleSince_ = -1;
  if (group.size() >= 2) Log::Info("Screen player: sliding over " + std::to_string(group.size()) + " " + group[0].picture->name);
  next_ = 0;
  step_ = Step::Sliding;
}

void ScreenPlayer::Slide() {
  while (next_ < path_.size()) {
    Vec2 at;
    if (!Find(path_[next_], at)) {
      if (next_ == 0) {  // gone before the press
        step_ = Step::Look;
        return;
      }
      ++next_;
      continue;
    }
    if (next_ == 0) {
      Input::InjectPointerDown(at);
      pressedAt_ = at;
      pressedWidth_ = Width(path_[next_]);
    } else {
      Input::InjectPointerMove(at);
    }
    last_ = at;
    ++next_;
    return;
  }
  Input::InjectPointerUp(last_);
  step_ = Step::Waiting;
  releasedAt_ = Time::unscaledTime;
  looked_ = false;
  waitUntil_ = Time::time + settleSeconds;
  // Stones let go over are taken one after another and leave slowly: not pressed again.
  recent_.assign(path_.begin(), path_.end());
  recentUntil_ = Time::time + recentSeconds;
}

void ScreenPlayer::Update() {
  if (step_ != Step::Sliding && Answer()) {
    step_ = Step::Look;
  } else {
    switch (step_) {
      case Step::Look:
        Decide();
        break;
      case Step::Sliding:
        Slide();
        break;
      case Step::Waiting:
        // A level that collects on a second press rather than on letting go: the selection still
        // stands and its first stone has not left, after the rings of a refused slide are gone.
        if (!looked_ && Time::unscaledTime - releasedAt_ >= kReleaseLook) {
          looked_ = true;
          Vec2 first, lastStone;
          const bool stayed = Find(path_.front(), first) && (first - pressedAt_).Length() < 0.5f * pressedWidth_;
          if (!stayed) {
            refused_.clear();  // taken: the field has changed
          } else if (path_.size() == 1) {
            duds_.insert(path_.front());
          } else if (Find(path_.back(), lastStone) && Ringed(Look(), lastStone, pressedWidth_)) {
            if (!tapAgain_) Log::Info("Screen player: letting go does not collect here; pressing the last stone again");
            tapAgain_ = true;
            Input::InjectPointerDown(lastStone);
            Input::InjectPointerUp(lastStone);
          } else {
            // Refused (what shows is not what the pointer reaches): other stones first.
            refused_.insert(path_.begin(), path_.end());
            refusedUntil_ = Time::time + refusedSeconds;
          }
        }
        if (looked_ && Time::time >= waitUntil_) step_ = Step::Look;
        break;
    }
  }
  before_.clear();
  for (const DrawnSprite& d : DrawnSprites::Last())
    if (IsStone(d)) before_[d.thing] = Centre(d.rect);
}

}  // namespace velmora
