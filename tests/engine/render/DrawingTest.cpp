#include <algorithm>
#include <functional>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "OffscreenFixture.h"
#include "engine/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawnSprites.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/Text.h"

namespace velmora::test {
namespace {

constexpr Color kBackground{0, 0, 0.2f, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};

class Drawing : public OffscreenTest {
 protected:
  Camera* cam = nullptr;
  void SetUp() override {
    OffscreenTest::SetUp();
    auto* g = GameObject::Create("Camera");
    g->tag = "MainCamera";
    g->transform().SetPosition({0, 0, -10});
    cam = g->AddComponent<Camera>();
    cam->backgroundColor = kBackground;
  }
  SpriteRenderer* AddSprite(const Sprite* s, Vec3 pos, Color tint = kWhite, Vec2 size = {2, 2}) {
    auto* g = GameObject::Create("Sprite");
    g->transform().SetPosition(pos);
    auto* sr = g->AddComponent<SpriteRenderer>();
    sr->sprite = s;
    sr->color = tint;
    sr->size = size;
    return sr;
  }
  // An overlay picture on a canvas of its own, placed by its bottom-left corner in pixels.
  Image* AddOverlayImage(const char* name, const Sprite* s, Vec2 position, Vec2 size) {
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    GameObject* g = UI::CreateElement(name, canvas->gameObject());
    auto* r = g->GetComponent<UIRect>();
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    r->anchoredPosition = position;
    r->sizeDelta = size;
    auto* img = g->AddComponent<Image>();
    img->sprite = s;
    return img;
  }
  Color At(Vec3 world) {
    Vec3 s = cam->WorldToScreenPoint(world);
    return rs().ReadPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  }
};

TEST_F(Drawing, SpriteAppearsWhereTheCameraProjectsItWithItsTint) {
  const Sprite* white = MakeSprite(kWhite, kWhite);
  auto* sr = AddSprite(white, {2, 1, 0}, Color{0, 1, 0, 1});
  Step();
  EXPECT_TRUE(Near(At({2, 1, 0}), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(At({-2, -1, 0}), kBackground)) << "nothing drawn away from the sprite";
  // A shared material multiplies the renderer's own colour.
  sr->color = kWhite;
  // The renderer's colour went back to white first: the earlier green times this red would give
  // black, while white times red gives plain red.
  sr->material = Material::Register("test-half-red", Color{1, 0, 0, 1});
  Step();
  EXPECT_TRUE(Near(At({2, 1, 0}), kRed));
  sr->gameObject()->SetActive(false);
  Step();
  EXPECT_TRUE(Near(At({2, 1, 0}), kBackground)) << "inactive objects are not drawn";
}

// What a frame drew of the world, sprite by sprite in drawing order with its rectangle on the
// screen, is kept for whoever plays from the screen; a frame that draws nothing (headless)
// works out the very same list.
TEST_F(Drawing, TheSpritesAFrameDrewAreRecordedAndAMeasureFindsTheSame) {
  const Sprite* red = MakeSprite(kRed, kRed);
  const Sprite* blue = MakeSprite(kBlue, kBlue);
  SpriteRenderer* stone = AddSprite(red, {0, 0, 0});
  stone->gameObject()->name = "Stone";
  GameObject* frost = GameObject::Create("Frost", stone->gameObject());
  frost->transform().SetLocalPosition({0, 0, -0.1f});
  auto* f = frost->AddComponent<SpriteRenderer>();
  f->sprite = blue;
  f->size = {1, 1};
  AddSprite(red, {10, 0, 0})->gameObject()->name = "Edge";  // reaches past the right edge
  AddSprite(red, {0, 0, -20});                              // behind the camera
  AddSprite(red, {2, 2, 0}, Color{1, 1, 1, 0});             // see-through
  AddSprite(nullptr, {-2, 2, 0});                           // no picture
  AddSprite(red, {-3, -1, 0})->SetEnabled(false);
  DrawnSprites::Keep(true);
  Step();
  const std::vector<DrawnSprite> drawn = DrawnSprites::Last();
  EXPECT_EQ(DrawnSprites::Frame(), Time::frameCount);
  ASSERT_EQ(drawn.size(), 3u);
  // Far to near: the stone, then the one beside it, then the frost in front of the stone.
  EXPECT_EQ(drawn[0].name, "Stone");
  EXPECT_EQ(drawn[1].name, "Edge");
  EXPECT_EQ(drawn[2].name, "Frost");
  EXPECT_EQ(drawn[2].owner, "Stone");
  EXPECT_EQ(drawn[0].picture, red);
  EXPECT_EQ(drawn[2].picture, blue);
  EXPECT_EQ(drawn[2].thing, drawn[0].thing) << "the frost belongs to its stone";
  EXPECT_NE(drawn[1].thing, drawn[0].thing);
  const Rect r = drawn[0].rect;
  const Vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(r.x + r.width * 0.5f, centre.x, 0.01f);
  EXPECT_NEAR(r.y + r.height * 0.5f, centre.y, 0.01f);
  const Vec3 corner = cam->WorldToScreenPoint({1, 1, 0});
  EXPECT_NEAR(r.x + r.width, corner.x, 0.01f);
  // Where the record says the stone is, it was drawn, and nothing was drawn outside it.
  EXPECT_TRUE(Near(rs().ReadPixel(static_cast<int>(r.x + 2), static_cast<int>(r.y + 2)), kRed));
  EXPECT_TRUE(Near(rs().ReadPixel(static_cast<int>(r.x - 2), static_cast<int>(r.y + 2)), kBackground));
  EXPECT_GT(drawn[1].rect.x + drawn[1].rect.width, static_cast<float>(kWidth));

  DrawnSprites::Measure();
  const std::vector<DrawnSprite>& measured = DrawnSprites::Last();
  ASSERT_EQ(measured.size(), drawn.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(drawn[i].name);
    EXPECT_EQ(measured[i].name, drawn[i].name);
    EXPECT_EQ(measured[i].owner, drawn[i].owner);
    EXPECT_EQ(measured[i].picture, drawn[i].picture);
    EXPECT_EQ(measured[i].thing, drawn[i].thing);
    EXPECT_FLOAT_EQ(measured[i].rect.x, drawn[i].rect.x);
    EXPECT_FLOAT_EQ(measured[i].rect.y, drawn[i].rect.y);
    EXPECT_FLOAT_EQ(measured[i].rect.width, drawn[i].rect.width);
    EXPECT_FLOAT_EQ(measured[i].rect.height, drawn[i].rect.height);
  }
  // A camera drawing into the left half of the window shows nothing past it.
  cam->clipRect = {0, 0, kWidth * 0.5f, static_cast<float>(kHeight)};
  Step();
  ASSERT_EQ(DrawnSprites::Last().size(), 2u) << "the sprite past the right edge is still shown";
  EXPECT_EQ(DrawnSprites::Last()[0].name, "Stone");
  EXPECT_FLOAT_EQ(DrawnSprites::Last()[0].rect.x + DrawnSprites::Last()[0].rect.width, kWidth * 0.5f);
  DrawnSprites::Keep(false);
  Step();
  EXPECT_TRUE(DrawnSprites::Last().empty()) << "kept only while asked for";
}

TEST_F(Drawing, NearerSpritesCoverFartherOnesAndSortingOrderComesFirst) {
  const Sprite* white = MakeSprite(kWhite, kWhite);
  // Created near first, so only depth sorting can put it on top.
  auto* nearer = AddSprite(white, {0, 0, 0}, kRed);
  // It is 12 units from the camera against 10 for the red one, and twice as large, so it would
  // hide the red sprite completely if creation order decided.
  auto* farther = AddSprite(white, {0, 0, 2}, kBlue, {4, 4});
  Step();
  EXPECT_TRUE(Near(At({0, 0, 0}), kRed));
  farther->sortingOrder = 1;
  Step();
  EXPECT_TRUE(Near(At({0, 0, 0}), kBlue));
  (void)nearer;
}

// Equals draw in creation order. Renderers going in numbers leave holes in the list of every
// renderer that are closed up later; that must keep the order of the rest.
TEST_F(Drawing, EqualSpritesDrawInCreationOrderWhileOthersComeAndGo) {
  const Sprite* white = MakeSprite(kWhite, kWhite);
  std::vector<SpriteRenderer*> created, fillers;
  // Every renderer goes into created, in creation order; fillers also holds those that may be
  // destroyed, so under and over stay out of it.
  auto add = [&](Vec3 at, Color tint) {
    created.push_back(AddSprite(white, at, tint));
    return created.back();
  };
  auto addFillers = [&](int n) {
    // Fillers start at x = 40 and are 2 wide, so none can touch the pixel read at the origin.
    for (int i = 0; i < n; ++i) fillers.push_back(add({40.0f + static_cast<float>(i), 0, 0}, kWhite));
  };
  addFillers(150);
  auto* under = add({0, 0, 0}, kRed);
  addFillers(150);
  auto* over = add({0, 0, 0}, kBlue);
  addFillers(50);
  // The filler count shrinks unevenly: 350 lose 175 in the first round and gain 40, the 215 left
  // lose 107 and gain 40, and the next round starts with 148.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // Oldest and newest alike, in no particular order.
    for (size_t i = static_cast<size_t>(round) % 3; i < fillers.size(); i += 2) Destroy(fillers[i]->gameObject());
    // Both lists are filtered before Step(), because the filter still calls into the destroyed
    // objects' renderers. erase_if keeps the order of what remains, so created stays the expected
    // sequence.
    std::erase_if(fillers, [](SpriteRenderer* f) { return f->gameObject()->Destroyed(); });
    std::erase_if(created, [](SpriteRenderer* f) { return f->gameObject()->Destroyed(); });
    Step();
    addFillers(40);
    EXPECT_TRUE(Near(At({0, 0, 0}), kBlue));
    // Compares the whole list, not just the two visible sprites, so a swap among fillers outside
    // the sampled pixel is caught too. The 40 newest must already be at its end, without a frame
    // in between.
    EXPECT_EQ(Renderer::All(), std::vector<Renderer*>(created.begin(), created.end()));
  }
  // With the blue sprite gone the red one must show, which proves it was still being drawn
  // underneath through all the rounds.
  Destroy(over->gameObject());
  Step();
  EXPECT_TRUE(Near(At({0, 0, 0}), kRed));
  (void)under;
}

TEST_F(Drawing, TiltedSpriteKeepsItsImageInPerspective) {
  // Left half red, right half blue. Turned 60 degrees about Y the quad recedes to the right;
  // a single affine pair of triangles would put the colour edge at the screen midpoint of the
  // corners instead of at the projected middle of the sprite.
  const Sprite* halves = MakeSprite(kRed, kBlue, 64, 64);
  // Each half, 3 units wide, turns into 1.5 sideways and about 2.6 in depth. Seen from 6 units
  // away the two edges lie about 3.4 and 8.6 deep, projecting to 0.44 and 0.17 on opposite sides
  // of the centre, so their average misses the true middle.
  auto* sr = AddSprite(halves, {0, 0, 0}, kWhite, {6, 6});
  sr->transform().SetEulerAngles({0, 60, 0});
  cam->transform().SetPosition({0, 0, -6});
  Step();
  const Transform& t = sr->transform();
  Vec3 mid = cam->WorldToScreenPoint(t.Position());
  Vec3 left = cam->WorldToScreenPoint(t.TransformPoint({-3, 0, 0}));
  Vec3 right = cam->WorldToScreenPoint(t.TransformPoint({3, 0, 0}));
  float affineMid = (left.x + right.x) * 0.5f;
  // Without this distance the test could pass for the wrong reason: the samples sit 3 pixels
  // either side of the true middle, and a colour edge more than 6 pixels away puts one of them on
  // the wrong colour.
  ASSERT_GT(std::fabs(affineMid - mid.x), 6.0f) << "fixture must make the two midpoints differ";
  int y = static_cast<int>(mid.y);
  EXPECT_TRUE(Near(rs().ReadPixel(static_cast<int>(mid.x) - 3, y), kRed, 0.1f));
  EXPECT_TRUE(Near(rs().ReadPixel(static_cast<int>(mid.x) + 3, y), kBlue, 0.1f));
}

TEST_F(Drawing, FlipMirrorsTheImage) {
  const Sprite* halves = MakeSprite(kRed, kBlue, 32, 32);
  // The sprite spans -2 to 2, so x = -1 and x = 1 are the middles of its two halves, far from the
  // colour edge.
  auto* sr = AddSprite(halves, {0, 0, 0}, kWhite, {4, 4});
  for (bool flip : {false, true}) {
    sr->flipX = flip;
    Step();
    EXPECT_TRUE(Near(At({-1, 0, 0}), flip ? kBlue : kRed)) << flip;
    EXPECT_TRUE(Near(At({1, 0, 0}), flip ? kRed : kBlue)) << flip;
  }
}

TEST_F(Drawing, OverlayImagesDrawOverTheWorldAndFillPartly) {
  const Sprite* white = MakeSprite(kWhite, kWhite);
  AddSprite(white, {0, 0, 0}, kRed, {20, 20});
  Image* img = AddOverlayImage("Bar", white, {100, 50}, {100, 20});
  img->color = kBlue;
  img->type = Image::Type::Filled;
  img->fillAmount = 0.5f;
  Step();
  EXPECT_TRUE(Near(rs().ReadPixel(120, 60), kBlue));
  EXPECT_TRUE(Near(rs().ReadPixel(180, 60), kRed)) << "the unfilled part shows the world";
  // Alpha from a canvas group fades the overlay over the world.
  img->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Step();
  Color mixed = rs().ReadPixel(120, 60);
  EXPECT_NEAR(mixed.r, 0.5f, 0.05f);
  EXPECT_NEAR(mixed.b, 0.5f, 0.05f);
}

// A picture that cannot be drawn (too large, missing, not a picture) shows the stand-in, grey
// with a dark cross, where the picture would be; each is warned about once.
TEST_F(Drawing, APictureThatCannotBeDrawnShowsTheStandIn) {
  const Sprite* tooWide = MakeSprite(kRed, kRed, ImageLoader::kMaxSide + 1, 2);
  const Sprite* missing = Assets::RegisterSprite("test-missing-picture", DataDir() + "/nowhere.png");
  const Color fill{150 / 255.0f, 150 / 255.0f, 160 / 255.0f, 1};
  struct Case {
    const Sprite* sprite;
    std::string warned;
  } cases[] = {{tooWide, tooWide->path + " is 4097 x 2 pixels, outside 1 to 4096 a side; a stand-in is drawn"},
               {missing, missing->path + " could not be loaded: cannot be read; a stand-in is drawn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite->path);
    LogCapture log;
    Image* img = AddOverlayImage("Picture", c.sprite, {100, 40}, {64, 64});
    Step(3);
    // A quarter in from the left on the middle row: off the cross and the border.
    EXPECT_TRUE(Near(rs().ReadPixel(116, 72), fill)) << "the stand-in's grey";
    EXPECT_FALSE(Near(rs().ReadPixel(132, 72), fill)) << "its cross through the middle";
    EXPECT_EQ(log.Count("Image " + c.warned), 1) << testing::PrintToString(log.Texts());
    Destroy(img->transform().Parent()->gameObject());
    Step();
  }
}

// A sliced panel whose piece edges fall between pixels: the software renderer must not leave
// the world showing through a pixel-wide gap between two pieces.
TEST_F(Drawing, SlicedPanelPiecesMeetAtEveryPlacement) {
  const Sprite* white = MakeSprite(kWhite, kWhite);
  AddSprite(white, {0, 0, 0}, kRed, {20, 20});
  Image* img = AddOverlayImage("Panel", white, {0, 0}, {60, 30});
  auto* r = img->GetComponent<UIRect>();
  img->type = Image::Type::Sliced;
  img->sliceBorder = 4;
  img->sliceScale = 1.4f;  // corners 5.6 pixels wide
  for (float x0 : {100.0f, 100.3f, 100.6f, 100.9f}) {
    r->anchoredPosition = {x0, x0 - 50.0f};
    Step();
    const int left = static_cast<int>(std::lround(x0)), bottom = static_cast<int>(std::lround(x0 - 50.0f));
    for (int x = left; x < left + 60; ++x)
      ASSERT_TRUE(Near(rs().ReadPixel(x, bottom + 15), kWhite)) << "column " << x << " with the panel at " << x0;
    for (int y = bottom; y < bottom + 30; ++y)
      ASSERT_TRUE(Near(rs().ReadPixel(left + 30, y), kWhite)) << "row " << y << " with the panel at " << x0;
  }
}

TEST_F(Drawing, DirectionalLightFlashesTheWholeScreen) {
  auto* g = GameObject::Create("Lightning");
  auto* light = g->AddComponent<Light>();
  light->type = Light::Type::Directional;
  light->color = kWhite;
  light->intensity = 1;
  Step();
  // Nothing is placed here and the background has no red, so any red must come from the light.
  Color lit = rs().ReadPixel(5, 5);
  EXPECT_GT(lit.r, 0.5f);
  g->SetActive(false);
  Step();
  EXPECT_TRUE(Near(rs().ReadPixel(5, 5), kBackground));
}

// A camera's clip keeps the world inside it; a backdrop marked unclipped still fills the screen.
TEST_F(Drawing, ACameraClipKeepsTheWorldInsideItButForItsBackdrop) {
  cam->orthographic = true;
  cam->orthographicSize = 5;  // 18 pixels a unit
  const Sprite* white = MakeSprite(kWhite, kWhite);
  SpriteRenderer* back = AddSprite(white, {0, 0, 5}, kBlue, {40, 20});
  back->unclipped = true;
  back->sortingOrder = -1;
  AddSprite(white, {-4, 0, 0}, kRed);
  AddSprite(white, {4, 0, 0}, kRed);
  cam->clipRect = {0, 0, 160, 180};  // the left half
  Step();
  EXPECT_TRUE(Near(At({-4, 0, 0}), kRed));
  EXPECT_TRUE(Near(At({4, 0, 0}), kBlue)) << "past the clip only the backdrop";
  cam->clipRect = {};
  Step();
  EXPECT_TRUE(Near(At({4, 0, 0}), kRed));
}

// A label wider than its limit is drawn smaller to fit it, on a plate reaching past its ends.
TEST_F(Drawing, AWorldLabelKeepsToItsWidthOnItsPlate) {
  cam->orthographic = true;
  cam->orthographicSize = 5;
  auto* label = GameObject::Create("Label")->AddComponent<TextLabel>();
  label->text = "A name far too long";
  label->characterSize = 1;
  label->fontSize = 48;
  label->maxWidth = 6;
  label->plate = MakeSprite(kWhite, kWhite, 32, 16);
  label->plateColor = kRed;
  Step();
  const Rect r = label->drawnRect();
  EXPECT_NEAR(r.width, 6 * 18, 1.5f);
  EXPECT_LT(r.height, 17) << "the line is drawn smaller, not squeezed";
  const int y = static_cast<int>(r.y + r.height * 0.5f);
  EXPECT_TRUE(Near(rs().ReadPixel(static_cast<int>(r.x) - 2, y), kRed)) << "the plate's end before the text";
  EXPECT_TRUE(Near(rs().ReadPixel(static_cast<int>(r.x + r.width) + 1, y), kRed)) << "and after it";
  EXPECT_TRUE(Near(rs().ReadPixel(static_cast<int>(r.x) - 8, y), kBackground)) << "no further";
}

TEST_F(Drawing, TextIsRenderedOnlyWhenItsTextOrSizeChanges) {
  auto* label = GameObject::Create("Label")->AddComponent<TextLabel>();
  label->text = "42";
  auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  GameObject* te = UI::CreateElement("Text", canvas->gameObject());
  // Room for the word at either size: a fit would render it again, and that is not the point here.
  te->GetComponent<UIRect>()->sizeDelta = {300, 100};
  auto* text = te->AddComponent<Text>();
  text->text = "Hello";
  text->shadow = false;

  long start = TextCache::RasterCount();
  Step(5);
  EXPECT_EQ(TextCache::RasterCount() - start, 2) << "one rendering per label, not per frame";

  label->color = kRed;
  text->color = kBlue;
  Step(3);
  EXPECT_EQ(TextCache::RasterCount() - start, 2) << "colour is a tint";

  label->text = "43";
  Step(3);
  EXPECT_EQ(TextCache::RasterCount() - start, 3);
  text->fontSize = 40;
  Step(3);
  EXPECT_EQ(TextCache::RasterCount() - start, 4);
  label->text = "";
  Step(3);
  EXPECT_EQ(TextCache::RasterCount() - start, 4) << "empty text renders nothing";
}

// A frame that would show what is shown already is neither drawn nor presented; any change of
// what is drawn, of a texture or of the window's picture brings the drawing back that frame.
TEST_F(Drawing, AnUnchangedFrameIsNotDrawnAgainAndAnyChangeIsDrawnAtOnce) {
  const Sprite* white = MakeSprite(kWhite, kWhite);
  SpriteRenderer* sr = AddSprite(white, {0, 0, 0}, kRed);
  auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  GameObject* corner = UI::CreateElement("Text", canvas->gameObject());
  auto* r = corner->GetComponent<UIRect>();
  r->anchorMin = r->anchorMax = r->pivot = {0, 0};
  r->sizeDelta = {60, 30};
  auto* text = corner->AddComponent<Text>();
  text->text = "12";
  Step();
  ASSERT_TRUE(rs().Presented());
  Step();
  EXPECT_FALSE(rs().Presented());
  EXPECT_TRUE(Near(At({0, 0, 0}), kRed)) << "the picture stays as it was drawn";
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"colour", [&] { sr->color = kBlue; }},
      {"place", [&] { sr->transform().SetPosition({0.5f, 0, 0}); }},
      // The same size and place, its texture made anew: a freed texture's address may come back.
      {"text", [&] { text->text = "13"; }},
      {"hidden", [&] { sr->SetEnabled(false); }},
      {"picture lost", [&] { rs().Invalidate(); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    Step();
    EXPECT_TRUE(rs().Presented());
    Step();
    EXPECT_FALSE(rs().Presented()) << "and then it is still again";
  }
  EXPECT_TRUE(Near(At({0.5f, 0, 0}), kBackground)) << "the last change is on screen";
}

// A scene switch lets go of the old scene's images and of every font; kept objects keep theirs,
// and what is shown afterwards looks as before.
TEST_F(Drawing, SceneSwitchLetsGoOfTheOldScenesImagesAndFonts) {
  // At() needs the camera after the switch, so it must outlive its scene.
  GameObject::DontDestroyOnLoad(cam->gameObject());
  const Sprite* red = MakeSprite(kRed, kRed, 32, 16);
  const Sprite* blue = MakeSprite(kBlue, kBlue, 8, 8);
  const Sprite* white = MakeSprite(kWhite, kWhite, 4, 4);
  AddSprite(red, {-2, 0, 0});
  SpriteRenderer* kept = AddSprite(blue, {2, 0, 0});
  GameObject::DontDestroyOnLoad(kept->gameObject());
  auto* label = GameObject::Create("Label")->AddComponent<TextLabel>();
  label->text = "42";
  label->transform().SetPosition({0, 2, 0});
  // A kept overlay picture (a loading screen's) keeps its image too.
  GameObject* overlay = GameObject::Create("KeptOverlay");
  overlay->AddComponent<Canvas>();
  GameObject::DontDestroyOnLoad(overlay);
  GameObject* corner = UI::CreateElement("Corner", overlay);
  UIRect* cr = corner->GetComponent<UIRect>();
  cr->anchorMin = cr->anchorMax = cr->pivot = {0, 0};
  cr->sizeDelta = {8, 8};
  corner->AddComponent<Image>()->sprite = white;
  Step();
  // Four bytes a pixel: 2048 for red, 256 for blue and 64 for white, 2368 together. After the
  // switch 320 must remain.
  const size_t redBytes = 32u * 16u * 4u, blueBytes = 8u * 8u * 4u, whiteBytes = 4u * 4u * 4u;
  RenderSystem::Held h = rs().held();
  EXPECT_EQ(h.images, 3);
  EXPECT_EQ(h.imageBytes, redBytes + blueBytes + whiteBytes);
  EXPECT_EQ(h.texts, 1);
  EXPECT_GT(h.textBytes, 0u);
  EXPECT_EQ(h.fonts, 1);
  EXPECT_TRUE(Near(At({-2, 0, 0}), kRed));

  SceneManager::Register("DrawingTestEmpty", [] {});
  ASSERT_TRUE(SceneManager::LoadSceneImmediate("DrawingTestEmpty"));
  // Read before any Step(), so the switch itself must have released the image and the fonts. The
  // text count is checked only after the next frame.
  h = rs().held();
  EXPECT_EQ(h.images, 2) << "only the kept objects' images stay";
  EXPECT_EQ(h.imageBytes, blueBytes + whiteBytes);
  EXPECT_EQ(h.fonts, 0);
  // The peak must not fall with the release; it still covers the 2368 bytes held earlier.
  EXPECT_GE(h.peakBytes, redBytes + blueBytes + whiteBytes);

  Step();
  h = rs().held();
  EXPECT_EQ(h.images, 2);
  EXPECT_EQ(h.texts, 0) << "the label's text went with its scene";
  EXPECT_EQ(h.textBytes, 0u);
  EXPECT_TRUE(Near(At({2, 0, 0}), kBlue));
  EXPECT_TRUE(Near(At({-2, 0, 0}), kBackground));
  EXPECT_TRUE(Near(rs().ReadPixel(3, 3), kWhite));

  // The old scene's picture is loaded again when something shows it.
  AddSprite(red, {-2, 0, 0});
  Step();
  EXPECT_EQ(rs().held().imageBytes, redBytes + blueBytes + whiteBytes);
  EXPECT_TRUE(Near(At({-2, 0, 0}), kRed));
}

// A picture blended at another size than its own is scaled once it keeps a size for a second
// frame; sizes passed through on the way (a zoom) are not, and the copies go with the scene.
TEST_F(Drawing, APictureKeptAtAnotherSizeIsScaledOnceAndLetGo) {
  const Sprite* redBlue = MakeSprite(kRed, kBlue, 16, 16);
  Image* img = AddOverlayImage("Picture", redBlue, {100, 50}, {40, 40});
  auto* r = img->GetComponent<UIRect>();
  img->color = {1, 1, 1, 0.8f};
  auto blended = [](Color c) { return Color{kBackground.r * 0.2f + c.r * 0.8f, kBackground.g * 0.2f + c.g * 0.8f,
                                            kBackground.b * 0.2f + c.b * 0.8f, 1}; };
  // Every frame drawn, as while something else on the screen moves: an unchanged one is not.
  auto frame = [this] {
    rs().Invalidate();
    Step();
  };
  frame();
  EXPECT_EQ(rs().scaledCopies(), 0) << "a size seen once";
  frame();
  EXPECT_EQ(rs().scaledCopies(), 1);
  EXPECT_EQ(rs().held().scaledBytes, 40u * 40u * 4u);
  EXPECT_TRUE(Near(rs().ReadPixel(110, 70), blended(kRed)));
  EXPECT_TRUE(Near(rs().ReadPixel(130, 70), blended(kBlue)));
  for (float size : {44.0f, 48.0f, 52.0f}) {
    r->sizeDelta = {size, size};
    frame();
    EXPECT_EQ(rs().scaledCopies(), 0) << "zooming through " << size;
  }
  frame();
  EXPECT_EQ(rs().scaledCopies(), 1) << "at rest again";
  EXPECT_TRUE(Near(rs().ReadPixel(150, 70), blended(kBlue)));
  SceneManager::Register("DrawingTestEmpty", [] {});
  ASSERT_TRUE(SceneManager::LoadSceneImmediate("DrawingTestEmpty"));
  EXPECT_EQ(rs().scaledCopies(), 0);
  EXPECT_EQ(rs().held().scaledBytes, 0u);
}

TEST_F(Drawing, WorldTextShowsGlyphPixels) {
  auto* label = GameObject::Create("Label")->AddComponent<TextLabel>();
  label->text = "WWWW";
  label->characterSize = 2;
  label->color = kWhite;
  Step();
  int lit = 0;
  Vec3 c = cam->WorldToScreenPoint({0, 0, 0});
  // Takes 40 samples across 80 pixels. The background has no red, so only glyph pixels count, and
  // the low limit leaves room for the gaps between strokes.
  for (int x = static_cast<int>(c.x) - 40; x < static_cast<int>(c.x) + 40; x += 2)
    if (rs().ReadPixel(x, static_cast<int>(c.y)).r > 0.8f) ++lit;
  EXPECT_GT(lit, 4);
}

TEST_F(Drawing, ScreenshotIsAPngOfTheFrame) {
  const Sprite* white = MakeSprite(kWhite, kWhite);
  AddSprite(white, {0, 0, 0}, kRed);
  std::string path = DataDir() + "/shot.png";
  // No Step() comes before this, so the sprite can only be in the picture if saving draws a frame
  // itself.
  ASSERT_TRUE(rs().SaveScreenshot(path));
  SDL_Surface* img = IMG_Load(path.c_str());
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->w, kWidth);
  EXPECT_EQ(img->h, kHeight);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_ARGB8888, 0);
  // The pitch is in bytes and may include padding, hence the division by 4 to step in whole
  // pixels.
  auto pixel = [&](int x, int y) { return static_cast<Uint32*>(argb->pixels)[y * (argb->pitch / 4) + x]; };
  EXPECT_EQ(pixel(kWidth / 2, kHeight / 2) & 0xFFFFFF, 0xFF0000u);
  // The background's blue of 0.2 becomes 0.2 * 255 = 51, which is 0x33. The mask drops alpha.
  EXPECT_EQ(pixel(2, 2) & 0xFFFFFF, 0x000033u);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(img);
  EXPECT_FALSE(rs().SaveScreenshot(DataDir() + "/no/such/folder/shot.png"));
}

}  // namespace
}  // namespace velmora::test
