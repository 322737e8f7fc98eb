#pragma once
// Draws each frame at the end of the World's frame: every camera's background and world
// renderers, then light flashes, then the on-screen overlay (every Canvas, in sortingOrder
// and hierarchy order). It draws into the window (SDL renderer, vsync) or, for tests, benches
// and screenshots, into an offscreen software surface.
//
// Textures are loaded lazily from each Sprite's path on first draw and cached per sprite.
// Fonts come from Debian's copy of DejaVu (or assets/fonts/DejaVuSans-Bold.ttf). Both are let
// go when a scene is unloaded (but for the images of kept objects): what the next scene draws
// is loaded again on its first frame, so a scene never holds the images of the scenes before it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Assets.h"
#include "engine/Math.h"
#include "engine/World.h"
#include "engine/window/RendererChoice.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Window;
struct SDL_Color;
struct SDL_Vertex;
struct SDL_Rect;
struct _TTF_Font;

namespace velmora {

class Camera;
class Renderer;

class RenderSystem : public EngineSystem {
 public:
  // Draws into the window (the window stays owned by the caller) with SDL's software renderer
  // when the choice says software, else an accelerated one, each falling back to the other; its
  // reason goes into the "Renderer:" log line. The choice is asked for, and the renderer made,
  // only when something first needs it (at the latest the first frame's drawing).
  RenderSystem(SDL_Window* window, std::function<RendererChoice()> choose);
  // Draws into an offscreen surface of the given size; sets Screen::width/height to it.
  RenderSystem(int width, int height);
  ~RenderSystem() override;

  // The live system, if any.
  static RenderSystem* Current();

  // Draws the frame and presents it, unless it would show exactly what is shown already (the same
  // drawing calls, textures and window size): then nothing is drawn or presented.
  void EndFrame() override;
  bool Draws() const override { return true; }
  void BeforeSceneUnload() override;
  // Draws one frame without presenting it, changed or not.
  void DrawFrame();
  // Instead of EndFrame while the window does not show: nothing drawn.
  void SkipFrame();
  // The next frame is drawn and presented whatever it shows (the window's picture was lost).
  void Invalidate();
  // Whether the last EndFrame presented a new picture.
  bool Presented() const { return presented_; }
  bool VSynced() const { return vsync_; }

  // What a frame draws and in which order, shared with what a headless run measures of it
  // (DrawnSprites): the cameras by depth, then per camera its world renderers by sorting order
  // and far to near, each with its depth.
  static void DrawingCameras(std::vector<Camera*>& out);
  static void WorldDrawOrder(const Camera& cam, std::vector<std::pair<float, Renderer*>>& out);
  // A world quad within the camera's depth range is drawn; one reaching behind it is not.
  static bool InView(const Camera& cam, const Vec3 corners[4]);

  // Reads back the last drawn frame and writes it as PNG; false (and a log line) on failure.
  bool SaveScreenshot(const std::string& path);
  // Keep a copy of each drawn frame, written by the destructor to this path ("--screenshot").
  void CaptureLastFrameTo(std::string path);
  // The pixel at a screen point (y up) of the last drawn frame (tests).
  Color ReadPixel(int x, int y);

  // Renderer-side resources.
  SDL_Renderer* sdl() { return Ready(); }
  // The sprite's picture, loaded on first use; for a file that cannot be drawn (missing,
  // broken, too large) the missing-picture stand-in, with one warning.
  SDL_Texture* Texture(const Sprite* sprite);
  // The pixel size of a sprite's image (or of its stand-in), loading it if needed; false when
  // nothing is drawn for it.
  bool TextureSize(const Sprite* sprite, int& w, int& h);
  // The font at a pixel size (cached); null when no font file could be opened.
  _TTF_Font* Font(int pixelSize, bool bold = true);
  // The width in pixels of text's widest word at a pixel size (0 without a font).
  int WidestWord(const std::string& text, int pixelSize, bool bold);
  // Changes whenever the SDL renderer is recreated; text caches compare it.
  unsigned generation() const { return generation_; }
  bool software() const { return software_; }

  // Drawing helpers for renderers and on-screen elements. Points are screen pixels, y up.
  // Quads are given corner by corner: bottom-left, top-left, top-right, bottom-right; uv has
  // v down (0 at the image's top). A null texture fills with the colour.
  void DrawQuad(SDL_Texture* tex, const Vec2 screen[4], const Vec2 uv[4], Color color, bool additive = false);
  // A world-space quad (corners in world units, uv per corner), subdivided when it turns in
  // depth so that the affine mapping of each triangle stays close to the true perspective.
  // False when nothing was drawn (see-through, or outside the camera's depth range).
  bool DrawWorldQuad(const Camera& cam, SDL_Texture* tex, const Vec3 corners[4], const Vec2 uv[4], Color color,
                     bool additive = false);
  // Triangles with a colour per corner (light cones); points in world units.
  void DrawWorldTriangle(const Camera& cam, const Vec3 p[3], const Color c[3], bool additive = true);
  void FillRect(const Rect& screenRect, Color color);
  // Everything drawn until the matching PopClip stays inside the rectangle (screen pixels,
  // y up) and inside any clip pushed before it.
  void PushClip(const Rect& screenRect);
  void PopClip();

  // Drawn over everything each frame (a replay's playback shows its controls so).
  void SetTopLayer(std::function<void(RenderSystem&)> draw) { topLayer_ = std::move(draw); }

  // Count of world quads drawn in the last frame (tests, bench).
  int quadsDrawn() const { return quads_; }
  // A frame's drawing is held until the frame is complete; on the software path whatever an
  // opaque rectangle drawn later covers entirely (a full-window cover, a panel over a picture)
  // is then left out, which gives the same picture. Counted per frame; off for tests.
  int drawsSkipped() const { return skipped_; }
  int drawsIssued() const { return issued_; }
  void SkipHiddenDraws(bool on) { skipHidden_ = on; }
  // On the software path a picture blended at another size than its own (a logo, a sliced
  // panel's pieces, tiles) is scaled once into a copy of that size, kept while it is drawn at
  // it frame after frame: SDL blends a scaled picture five times slower than one at its own
  // size. Only blending rounds differently (by at most 2 in 255). Off for tests; counted.
  void ScaleOnce(bool on) { scaleOnce_ = on; }
  // SDL's software renderer scales a picture reaching past the window's edge whole, into a
  // temporary image as large as the picture drawn (a panorama three windows wide: 21 MB every
  // frame), then shows a window's worth of it. Only the part that shows is scaled instead, by
  // the same sampling, which gives the same picture. Off for tests.
  void ScaleOnlyWhatShows(bool on) { scaleShown_ = on; }
  // On the software path a frame that differs from the last one drawn only in places (sparks,
  // a glow, a counter) is drawn only there: every drawing call that reaches into a changed
  // place, cut to it, which gives the same picture; the window is given only those places.
  // Counted per frame (0: drawn whole); off for tests.
  void DrawOnlyChanges(bool on) { drawChanges_ = on; }
  long changedPixels() const { return changedPixels_; }
  // The pixels of the target as they stand, 4 bytes each (ARGB), row by row; empty when
  // they cannot be read.
  const std::vector<unsigned char>& ReadBack();
  int scaledCopies() const;
  // A texture of the picture, and freeing one once nothing held for the frame still draws it: a
  // texture made or freed anywhere counts as a change of the picture.
  SDL_Texture* TextureFrom(SDL_Surface* surface);
  void DestroyTexture(SDL_Texture* tex);
  // Pixels on the screen, half-open, y down.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool Contains(const Box& b) const { return b.x0 >= x0 && b.y0 >= y0 && b.x1 <= x1 && b.y1 <= y1; }
    bool operator==(const Box&) const = default;
    long Area() const { return static_cast<long>(x1 - x0) * (y1 - y0); }
  };

  // What the renderer holds now: sprite textures and text textures (bytes at 4 per pixel, as
  // the driver stores them) and open fonts; peakBytes is the most images and text held at the
  // end of any frame so far.
  struct Held {
    int images = 0;
    size_t imageBytes = 0;
    int texts = 0;
    size_t textBytes = 0;
    int fonts = 0;
    size_t scaledBytes = 0;  // pictures kept at the size they are drawn at, and the part shown
    size_t peakBytes = 0;
  };
  Held held() const;

 private:
  SDL_Renderer* Ready();  // makes the window's renderer if it is still to be made
  void Create(bool preferSoftware, const std::string& why);
  void ApplyClip(const Rect& clip);  // the pushed rectangle in SDL's terms
  void FitToScreen();
  void ReleaseTexturesAndFonts();
  void Init();
  void DrawWorld(Camera& cam);
  void DrawFlashes();
  void CaptureFrame();
  bool DrawAlignedQuad(SDL_Texture* tex, const Vec2 screen[4], const Vec2 uv[4], const SDL_Color& c, bool additive);

  // One held drawing call.
  struct Command {
    enum class Kind : std::uint8_t { Clear, Fill, Copy, Geometry } kind = Kind::Fill;
    int blend = 0;  // SDL_BlendMode of the texture or, without one, of the renderer
    int flip = 0;
    bool opaque = false;  // sets every pixel of its box whatever was there
    bool skip = false;
    bool clipped = false;
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    SDL_Texture* tex = nullptr;
    int src[4] = {0, 0, 0, 0};
    float dst[4] = {0, 0, 0, 0};
    int clip[4] = {0, 0, 0, 0};
    int firstVertex = 0, vertices = 0, firstIndex = 0, indices = 0;
    Box box;  // every pixel it may touch
    bool operator==(const Command&) const = default;
  };
  // Holds the command (or runs it at once outside a frame); box is where it draws before the
  // clip, exact when opaque and otherwise to be widened.
  void Submit(Command& c, Box box);
  SDL_Vertex* HoldGeometry(Command& cmd, SDL_Texture* tex, int blend, int n);
  void Run(const Command& c);
  void SkipHidden();
  void HoldFrame();
  void RunHeld();
  // The places where the held frame differs from the one drawn before it; false when it is
  // best drawn whole.
  bool Changes(std::vector<Box>& out) const;
  static bool SameDrawing(const Command& a, const std::vector<char>& av, const std::vector<int>& ai, const Command& b,
                          const std::vector<char>& bv, const std::vector<int>& bi);
  // Draws the held frame only inside the boxes.
  void RunHeldIn(const std::vector<Box>& boxes);
  void EndRun();  // after either: the clip off, the held frame and unused copies let go
  bool SameAsDrawn() const;
  void KeepAsDrawn();
  void DropHeld();
  struct ScaledKey {
    const SDL_Texture* tex;
    int x, y, w, h, dw, dh;
    bool operator==(const ScaledKey&) const = default;
  };
  struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const;
  };
  struct Scaled {
    SDL_Texture* tex = nullptr;  // null until it is drawn at that size a second frame running
    long lastFrame = -2;
  };
  SDL_Texture* ScaledCopy(const Command& c);  // null: draw the picture itself
  bool CopyFits(const Command& c, ScaledKey& key) const;  // one could be kept at its size
  bool ExactWhenCut(const Command& c) const;  // drawn inside a box, the same pixels as whole
  bool ShowsPart(const Command& c) const;  // CopyShownPart takes it
  // The copies of source (null: of every picture), or only those not drawn this frame.
  void DropScaled(const SDL_Texture* source, bool unusedOnly = false);
  bool CopyShownPart(const Command& c);  // false: leave it to SDL
  void DropShown();
  bool scaleShown_ = true;
  SDL_Texture* shown_ = nullptr;  // the part that shows, scaled
  size_t shownBytes_ = 0;
  bool scaleOnce_ = true;
  long frame_ = 0;
  size_t scaledBytes_ = 0;
  std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled_;
  bool holding_ = false;
  bool skipHidden_ = true;
  int skipped_ = 0;
  int issued_ = 0;
  std::vector<Command> held_;
  std::vector<char> heldVertices_;  // SDL_Vertex
  std::vector<int> heldIndices_;
  std::vector<SDL_Texture*> doomed_;
  std::vector<Box> covers_;
  bool drawChanges_ = true;
  long changedPixels_ = 0;
  bool presentWhole_ = false;  // the target was drawn past what the window was given
  std::vector<Box> changes_;
  std::vector<SDL_Rect> presentRects_;
  bool limitOn_ = false;  // RunHeldIn's box, cutting every call
  Box limit_;
  bool clipOn_ = false;
  int clipRect_[4] = {0, 0, 0, 0};
  bool sdlClipOn_ = false;
  int sdlClip_[4] = {0, 0, 0, 0};
  SDL_Window* window_ = nullptr;
  bool fitted_ = false;
  int fittedW_ = 0, fittedH_ = 0;
  std::function<void(RenderSystem&)> topLayer_;
  std::function<RendererChoice()> choose_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  bool software_ = false;
  bool vsync_ = false;
  bool presented_ = false;
  // The frame last drawn, as held: a frame holding the same shows the same.
  std::vector<Command> drawn_;
  std::vector<char> drawnVertices_;
  std::vector<int> drawnIndices_;
  unsigned long textureChanges_ = 0, drawnTextures_ = 0;
  int drawnW_ = 0, drawnH_ = 0;
  bool drawnValid_ = false;
  long unchanged_ = 0, hidden_ = 0;
  // Window frames' drawing times in 0.1 ms bins (the last holds everything from 200 ms), kept
  // without allocating per frame, for the run's "Drawing took" line.
  struct FrameTimes {
    static constexpr double kBinMs = 0.1;
    std::array<long, 2000> bins{};
    long count = 0;
    void Add(double ms);
    double Quantile(double q) const;
  };
  FrameTimes drawTimes_;
  unsigned generation_ = 0;
  int quads_ = 0;
  std::unordered_map<const Sprite*, SDL_Texture*> textures_;
  SDL_Texture* missing_ = nullptr;  // the stand-in for pictures that cannot be drawn
  SDL_Texture* MissingPicture();
  std::unordered_set<const SDL_Texture*> opaque_;  // images without a see-through pixel
  size_t imageBytes_ = 0;
  size_t peakBytes_ = 0;
  bool trimPending_ = false;
  std::unordered_map<int, _TTF_Font*> fonts_;  // key: size * 2 + bold
  std::string capturePath_;
  std::vector<unsigned char> lastFrame_;
  int lastW_ = 0, lastH_ = 0;
  std::vector<std::pair<float, Renderer*>> drawList_;
  std::vector<Camera*> cameras_;
  std::vector<Rect> clips_;
};

}  // namespace velmora
