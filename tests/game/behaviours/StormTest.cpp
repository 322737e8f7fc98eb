/*
 * Plays the storm scene and watches its lamps, lightning, thunder, music and skies over game time.
 * The behaviour sits on a scene object, and the tests follow its public state frame by frame,
 * because its waits vary within ranges. Lamp changes are recognised by their timestamp, flashes by
 * the background turning on, and thunder by a new log line. The last test projects sprites into
 * the camera's view to check that they fill very wide and tall windows.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "BehaviourFixture.h"
#include "engine/Log.h"
#include "engine/App.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/MusicManager.h"
#include "game/behaviours/LampSwitcher.h"

namespace velmora::test {
namespace {

class StormTest : public BehaviourTest {
 protected:
  static Level StormLevel() {
    Level l = BehaviourLevel("");
    l.sceneName = "GamePlayStorm";
    l.timeSeconds = 0;  // no clock to run out during the long waits
    return l;
  }
  LampSwitcher* Storm() {
    // The behaviour belongs to the scene itself, so it is looked up by object name and not on the
    // level controller, as PlayBehaviour would do. Null means that the scene lacks it.
    GameObject* g = GameObject::Find("Storm");
    return g ? g->GetComponent<LampSwitcher>() : nullptr;
  }
};

TEST_F(StormTest, LampsRingTheFieldAndAboutHalfAreOnAfterEachChange) {
  Play(StormLevel());
  LampSwitcher* storm = Storm();
  ASSERT_NE(storm, nullptr);
  Step(1);
  ASSERT_EQ(storm->lamps.size(), 32u) << "2 × (7 + 9) lamps round a 7 × 9 field";
  auto at = [&](size_t i) { return storm->lamps[i]->transform().Position(); };
  // Columns first, below and above; then rows, left and right.
  EXPECT_NEAR(Vec3::Distance(at(0), {0, -1, -0.5f}), 0, 1e-4f);
  EXPECT_NEAR(Vec3::Distance(at(1), {0, 10, -0.5f}), 0, 1e-4f);
  // Column lamps come in pairs, so index 13 is the upper lamp of column 6, at x = 6 × 1.05 = 6.3.
  // Rows start at index 14, which makes 31 the right lamp of row 8.
  EXPECT_NEAR(Vec3::Distance(at(13), {6.3f, 10, -0.5f}), 0, 1e-4f);
  EXPECT_NEAR(Vec3::Distance(at(14), {-1.5f, 0.5f, -0.5f}), 0, 1e-4f);
  EXPECT_NEAR(Vec3::Distance(at(31), {7.85f, 8.5f, -0.5f}), 0, 1e-4f);
  // The lamps below shine up into the field, those above shine down.
  EXPECT_GT((storm->lamps[0]->transform().Rotation() * Vec3{0, 0, 1}).y, 0.9f);
  EXPECT_LT((storm->lamps[1]->transform().Rotation() * Vec3{0, 0, 1}).y, -0.9f);

  auto pattern = [&] {
    std::vector<bool> on;
    for (auto& l : storm->lamps) on.push_back(l->ActiveSelf());
    return on;
  };
  int on = 0, seen = 0;
  for (int change = 0; change < 12; ++change) {
    const float last = storm->lastChange;
    const auto before = pattern();
    // Stops 0.05 s short of the change, which leaves room for the frame that carries the time past
    // the target.
    StepUntilGameTime(last + storm->changeTimeSec - 0.05);
    EXPECT_EQ(pattern(), before) << "no change before " << storm->changeTimeSec << " s";
    // Waits for the timestamp and not for a different pattern, since a new draw may repeat the old
    // one.
    ASSERT_TRUE(StepUntil([&] { return storm->lastChange != last; }, 1));
    for (bool b : pattern()) on += b;
    seen += 32;
  }
  // Twelve changes of 32 lamps give 384 samples, so between 154 and 230 must be on. A single
  // change would be too few to judge the share by.
  EXPECT_NEAR(static_cast<double>(on) / seen, 0.5, 0.1);
}

TEST_F(StormTest, EachBurstOfLightningIsFollowedByOneThunder) {
  Play(StormLevel());
  LampSwitcher* storm = Storm();
  ASSERT_NE(storm, nullptr);
  auto* source = storm->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(source->clip, nullptr) << "the thunder";
  EXPECT_EQ(source->clip, storm->thunderSound);
  LogCapture log;
  const double start = Time::time;
  Step(1);
  EXPECT_FALSE(storm->background->ActiveSelf());

  struct Burst {
    // A value of -1 means that the event has not been seen yet.
    double firstFlash = -1, lastFlashEnd = -1, thunder = -1;
    int flashes = 0;
  };
  std::vector<Burst> bursts;
  bool wasLit = false;
  int thunderLines = 0;
  while (Time::time < start + 90) {
    Step(1);
    const bool lit = storm->background->ActiveSelf();
    EXPECT_EQ(lit, storm->lightningDirectionalLight->ActiveSelf());
    if (lit && !wasLit) {
      // Only a burst that has had its thunder is closed. A flash before that belongs to the same
      // burst, so up to three flashes share one entry.
      if (bursts.empty() || bursts.back().thunder >= 0) bursts.push_back({});
      if (bursts.back().firstFlash < 0) bursts.back().firstFlash = Time::time;
      ++bursts.back().flashes;
    }
    // Overwritten after each flash, so the end of the last one remains when the thunder comes.
    if (!lit && wasLit) bursts.back().lastFlashEnd = Time::time;
    wasLit = lit;
    // A new log line marks the start of a thunder, which isPlaying could not tell from one still
    // sounding.
    const int lines = log.Count("LampSwitcher: thunder");
    if (lines > thunderLines) {
      ASSERT_FALSE(bursts.empty()) << "thunder before any lightning";
      EXPECT_LT(bursts.back().thunder, 0) << "one thunder per burst";
      bursts.back().thunder = Time::time;
      EXPECT_TRUE(source->isPlaying());
      thunderLines = lines;
    }
  }
  ASSERT_GE(bursts.size(), 3u);
  EXPECT_GE(bursts[0].firstFlash - start, 5 - 0.05);
  EXPECT_LE(bursts[0].firstFlash - start, 20 + 0.05);
  // The last burst is left out because the 90 seconds may end before its thunder.
  for (size_t i = 0; i + 1 < bursts.size(); ++i) {
    SCOPED_TRACE(i);
    const Burst& b = bursts[i];
    EXPECT_GE(b.flashes, 1);
    EXPECT_LE(b.flashes, 3);
    ASSERT_GE(b.thunder, 0);
    // The dark 0.1 s after the last flash, then 0.5 to 2 s.
    EXPECT_GE(b.thunder - b.lastFlashEnd, 0.6 - 0.05);
    // The upper limit is 0.1 + 2 = 2.1 s, with 0.05 s allowed for the length of a frame.
    EXPECT_LE(b.thunder - b.lastFlashEnd, 2.1 + 0.05);
  }
}

TEST_F(StormTest, LeavingTheStormBringsBackTheMusicThatPlayedBefore) {
  GameObject* kept = Assets::Instantiate("Audio/MusicManager");
  // Keeps the manager alive through the scene loads below; the music it played before the storm
  // would otherwise be lost with it.
  GameObject::DontDestroyOnLoad(kept);
  Step(1);
  MusicManager* music = MusicManager::Instance();
  ASSERT_NE(music, nullptr);
  const AudioClip* before = music->MusicSource()->clip;
  ASSERT_NE(before, nullptr);
  // If both clips were the same, the return to the earlier music could not be seen.
  ASSERT_NE(before, music->stormBackground);

  Play(StormLevel());
  EXPECT_EQ(music->MusicSource()->clip, music->stormBackground);
  EXPECT_TRUE(music->MusicSource()->isPlaying());
  // Loading another scene removes the storm, and that is what must hand the music back.
  SceneManager::LoadSceneImmediate("LevelSelect");
  Step(1);
  EXPECT_EQ(music->MusicSource()->clip, before);
  EXPECT_TRUE(music->MusicSource()->isPlaying());
}

// Where a sprite's quad lands in the main camera's viewport (0..1 is the window).
struct ViewportBox {
  float left, right, bottom, top;
  // Edges may lie beyond 0 and 1: a sprite larger than the window still covers it.
  bool Covers() const { return left <= 0 && right >= 1 && bottom <= 0 && top >= 1; }
};
// Projects the four corners of the sprite's quad and keeps their extremes, so scale and rotation
// are taken into account. The scene must have a main camera.
ViewportBox InViewport(const SpriteRenderer& sr) {
  Camera* cam = Camera::Main();
  // Starts inside out, so the first corner replaces all four edges.
  ViewportBox box{1e9f, -1e9f, 1e9f, -1e9f};
  for (float sx : {-0.5f, 0.5f})
    for (float sy : {-0.5f, 0.5f}) {
      const Vec3 corner = sr.transform().TransformPoint({sx * sr.size.x, sy * sr.size.y, 0});
      const Vec3 v = cam->WorldToViewportPoint(corner);
      box = {std::min(box.left, v.x), std::max(box.right, v.x), std::min(box.bottom, v.y), std::max(box.top, v.y)};
    }
  return box;
}

TEST_F(StormTest, TheSkiesCoverTheWholeViewAndTheFloorReachesItsSidesAtAnyWindowShape) {
  for (auto [w, h] : {std::pair{3840, 1080}, std::pair{560, 760}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // Set before the level is played, so the scene is built for this window shape.
    Screen::width = w;
    Screen::height = h;
    const Level level = StormLevel();
    ASSERT_NE(Play(level), nullptr);
    ASSERT_TRUE(StepUntil([&] { return FieldAtRest(level); }, 60)) << "the field never filled and came to rest";
    for (const char* name : {"Backdrop", "NightSky"}) {
      GameObject* sky = GameObject::Find(name);
      ASSERT_NE(sky, nullptr) << name;
      const ViewportBox box = InViewport(*sky->GetComponent<SpriteRenderer>());
      EXPECT_TRUE(box.Covers()) << name << " spans " << box.left << ".." << box.right << " x " << box.bottom << ".."
                                << box.top;
    }
    // The flash's sky is whole the moment it shows.
    Storm()->Lightning(true);
    // Measured without running a frame after the lightning is switched on, so a sky that grew to
    // size a frame later would fail.
    const ViewportBox flash = InViewport(*Storm()->background.Get()->GetComponent<SpriteRenderer>());
    EXPECT_TRUE(flash.Covers()) << "the lightning sky spans " << flash.left << ".." << flash.right;
    Storm()->Lightning(false);

    // Only the sides are checked, as the floor need not fill the view's height.
    const ViewportBox floor = InViewport(*GameObject::Find("FloorImage")->GetComponent<SpriteRenderer>());
    EXPECT_LE(floor.left, 0);
    EXPECT_GE(floor.right, 1);
  }
}

}  // namespace
}  // namespace velmora::test
