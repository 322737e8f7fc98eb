// The software path leaves out what an opaque rectangle drawn later covers whole, scales a
// picture drawn at a steady size once, and draws a frame only where it changed. These draw the game's own screens, built by their real
// builders, at the window sizes players use, with and without each, and hold the pictures to be
// the same pixel for pixel (the skip) or but for blending's rounding (the copies).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/RenderSystem.h"
#include "game/navigation/MapFixture.h"
#include "support/EngineFixture.h"
#include "game/play/LevelSceneFixture.h"

namespace velmora::test {
namespace {

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{480, 320}, {1280, 720}, {1920, 1080}, {560, 760}};

// The screen's pixels as a screenshot writes them.
std::string Shot(RenderSystem& rs, const std::string& path) {
  if (!rs.SaveScreenshot(path)) return {};
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return {};
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) return {};
  std::string px;
  for (int y = 0; y < argb->h; ++y) px.append(static_cast<const char*>(argb->pixels) + y * argb->pitch, argb->w * 4);
  SDL_FreeSurface(argb);
  return px;
}

size_t BytesDiffering(const std::string& a, const std::string& b) {
  size_t differ = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) differ += a[i] != b[i];
  return differ;
}

struct Counts {
  int skipped = 0, issued = 0;
};

// Draws the current scene both ways at one size; the counts are those of the frame with the skip.
Counts ExpectSamePicture(RenderSystem& rs, const std::string& dir) {
  rs.ScaleOnce(false);
  rs.SkipHiddenDraws(false);
  const std::string all = Shot(rs, dir + "/all.png");
  const int drawn = rs.drawsIssued();
  EXPECT_EQ(rs.drawsSkipped(), 0);
  rs.SkipHiddenDraws(true);
  const std::string some = Shot(rs, dir + "/some.png");
  Counts c{rs.drawsSkipped(), rs.drawsIssued()};
  EXPECT_FALSE(all.empty());
  EXPECT_EQ(all.size(), some.size());
  EXPECT_EQ(BytesDiffering(all, some), 0u) << "bytes that differ";
  EXPECT_EQ(c.skipped + c.issued, drawn) << "the same frame was drawn";
  return c;
}

// A picture past the window's edge scaled only where it shows is the picture SDL gives.
void ExpectShownPartAlike(RenderSystem& rs, const std::string& dir) {
  rs.ScaleOnce(false);
  rs.ScaleOnlyWhatShows(false);
  const std::string whole = Shot(rs, dir + "/whole.png");
  rs.ScaleOnlyWhatShows(true);
  const std::string part = Shot(rs, dir + "/part.png");
  EXPECT_FALSE(whole.empty());
  EXPECT_EQ(BytesDiffering(whole, part), 0u) << "bytes that differ";
}

// Pictures scaled once and kept at their drawn size blend like the scaled picture itself, but
// for rounding; the count is of the copies made.
int ExpectScaledOnceAlike(RenderSystem& rs, const std::string& dir) {
  rs.ScaleOnce(false);
  const std::string each = Shot(rs, dir + "/each.png");
  rs.ScaleOnce(true);
  Shot(rs, dir + "/first.png");  // sizes seen once are not copied yet
  const std::string once = Shot(rs, dir + "/once.png");
  EXPECT_FALSE(each.empty());
  EXPECT_EQ(each.size(), once.size());
  int worst = 0;
  size_t differ = 0;
  for (size_t i = 0; i < std::min(each.size(), once.size()); ++i) {
    const int d = std::abs(static_cast<unsigned char>(each[i]) - static_cast<unsigned char>(once[i]));
    worst = std::max(worst, d);
    differ += d != 0;
  }
  // A soft edge blended over another one rounds twice: a step or three.
  EXPECT_LE(worst, 3) << differ << " bytes differ";
  return rs.scaledCopies();
}

// Frame after frame of the scene as it runs, each drawn only where it changed from the frame
// before and then whole: the same picture, but for blending's rounding where a picture scaled
// once is kept from one draw to the next. Answers how many were drawn in part.
int ExpectChangesDrawnAlike(RenderSystem& rs, int frames) {
  int partial = 0;
  for (int f = 0; f < frames; ++f) {
    World::Get().Frame(1.0f / 60);
    rs.EndFrame();
    const std::vector<unsigned char> changed = rs.ReadBack();
    const bool inPart = rs.Presented() && rs.changedPixels() > 0;
    rs.DrawFrame();
    const std::vector<unsigned char> whole = rs.ReadBack();
    EXPECT_EQ(changed.size(), whole.size());
    int worst = 0;
    for (size_t i = 0; i < std::min(whole.size(), changed.size()); ++i)
      worst = std::max(worst, std::abs(changed[i] - whole[i]));
    EXPECT_LE(worst, 3) << "frame " << f << (inPart ? ", drawn in part" : ", drawn whole");
    partial += inPart ? 1 : 0;
  }
  return partial;
}

class HiddenDrawsOnTheMap : public MapTest {
 protected:
  // The bare map drawn at every size, two frames in.
  void AtEverySize(const std::function<void(RenderSystem&)>& check) {
    Boot();
    OpenMap();
    for (const Size& z : kSizes) {
      SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
      RenderSystem rs(z.w, z.h);
      Step(2);
      check(rs);
    }
  }
};

// The marker's sparks move over the map and its stones: the map is drawn only round them.
TEST_F(HiddenDrawsOnTheMap, TheMapDrawnWhereItChangedIsTheMapDrawnWhole) {
  AtEverySize([](RenderSystem& rs) { EXPECT_GT(ExpectChangesDrawnAlike(rs, 30), 20); });
}

// The title layer over the map: its black cover and panorama hide the whole map.
TEST_F(HiddenDrawsOnTheMap, TheTitleLayerHidesTheMapBehindItWithTheSamePicture) {
  Boot();
  Prefs::SetInt(MainMenuLayer::prefs, 1);
  OpenMap();
  GameObject* layer = Named("MainMenuLayer");
  ASSERT_TRUE(layer);
  int scaledPastTheEdge = 0;
  for (const Size& z : kSizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    RenderSystem rs(z.w, z.h);
    Step(2);
    layer->SetActive(false);
    rs.SkipHiddenDraws(false);
    rs.DrawFrame();
    const int map = rs.drawsIssued();
    // Shown again as on a first start (it hides itself otherwise).
    Prefs::SetInt(MainMenuLayer::prefs, 1);
    layer->SetActive(true);
    Step(2);
    const Counts c = ExpectSamePicture(rs, DataDir());
    EXPECT_GT(map, 20) << "the map draws its stones, paths and bar";
    EXPECT_GE(c.skipped, map) << "everything of the map lies under the cover";
    ExpectShownPartAlike(rs, DataDir());
    // At 1280x720 the panorama is drawn at its own size.
    scaledPastTheEdge += rs.held().scaledBytes > 0;
    EXPECT_GT(ExpectScaledOnceAlike(rs, DataDir()), 2) << "the logo and the buttons' pieces";
  }
  EXPECT_EQ(scaledPastTheEdge, 3) << "the panorama reaches past the window, scaled";
}

// Without the title layer the map's own panels cover only parts of it; what is drawn stays the same.
TEST_F(HiddenDrawsOnTheMap, TheBareMapDrawsTheSamePicture) {
  AtEverySize([this](RenderSystem& rs) {
    ExpectSamePicture(rs, DataDir());
    ExpectShownPartAlike(rs, DataDir());
    EXPECT_GT(ExpectScaledOnceAlike(rs, DataDir()), 0);
  });
}

class HiddenDrawsInALevel : public LevelSceneTest {};

// Stones falling in, coins flying, sparks: drawn in part or whole, the same picture.
TEST_F(HiddenDrawsInALevel, ALevelDrawnWhereItChangedIsTheLevelDrawnWhole) {
  Level l;
  ASSERT_TRUE(Level::Load("Levels/Level03", l));
  Profile();
  ASSERT_TRUE(Play(l));
  for (const Size& z : kSizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    RenderSystem rs(z.w, z.h);
    Step(2);
    EXPECT_GT(ExpectChangesDrawnAlike(rs, 90), 30);
  }
}

TEST_F(HiddenDrawsInALevel, ALevelOfChapterOneDrawsTheSamePicture) {
  Level l;
  ASSERT_TRUE(Level::Load("Levels/Level03", l));
  Profile();
  ASSERT_TRUE(Play(l));
  StepSeconds(3);
  for (const Size& z : kSizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    RenderSystem rs(z.w, z.h);
    Step(2);
    const Counts c = ExpectSamePicture(rs, DataDir());
    EXPECT_GE(c.skipped, 1) << "the sky covers the cleared screen";
    ExpectShownPartAlike(rs, DataDir());
    EXPECT_GT(ExpectScaledOnceAlike(rs, DataDir()), 0) << "the tiles";
  }
}

class DrawnWhereItChanged : public EngineTest {};

// Nothing covers the cleared screen, and a picture of sharp stripes is drawn scaled at a size
// met once (no copy of it kept) while a spark crosses it: the clear must fill only the changed
// place, and the picture, whose pixels SDL samples from where a cut falls, must be drawn whole.
TEST_F(DrawnWhereItChanged, AClearAndAScaledPictureCutByASpark) {
  RenderSystem rs(320, 180);
  rs.ScaleOnce(false);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(s);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = x % 2 ? 0xffffffffu : 0xff000000u;
  SDL_Texture* stripes = rs.TextureFrom(s);
  SDL_FreeSurface(s);
  ASSERT_TRUE(stripes);
  rs.SetTopLayer([&](RenderSystem& r) {
    const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    const Vec2 pic[4] = {{37, 21}, {37, 150}, {254, 150}, {254, 21}};
    r.DrawQuad(stripes, pic, uv, Color::White());
    const float x = 20.0f + 7.0f * static_cast<float>(Time::frameCount % 30);
    const Vec2 spark[4] = {{x, 60}, {x, 66}, {x + 5, 66}, {x + 5, 60}};
    r.DrawQuad(nullptr, spark, uv, Color(1, 0.5f, 0, 1));
  });
  Step(1);
  EXPECT_GT(ExpectChangesDrawnAlike(rs, 30), 20);
  rs.DestroyTexture(stripes);
}

}  // namespace
}  // namespace velmora::test
