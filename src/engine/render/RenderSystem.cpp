#include "engine/render/RenderSystem.h"

// Index: set-up and teardown · textures and fonts · the frame · drawing helpers · read-back.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unordered_set>
#include <utility>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawnSprites.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UI.h"

namespace velmora {

namespace {
// The system whose Init ran last. The destructor clears it only when it still points to that
// object, so destroying an older system leaves a newer one current.
RenderSystem* gCurrent = nullptr;
// Counts Init calls over the whole process, not per object, so a system made after another has
// gone gets a different generation number.
unsigned gGeneration = 0;

std::string Mib(size_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return buf;
}

// Clamps before scaling, so overbright colours saturate instead of wrapping in the byte: 1.7 gives
// 255, and 0.5 gives 127.5, rounded to 128.
SDL_Color ToSdl(Color c) {
  auto b = [](float v) { return static_cast<Uint8>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// The system's DejaVu where it is installed (a package leaves its own copy out), else the copy
// that comes with the sources.
std::string FontPath(bool bold) {
  std::string file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  std::string system = "/usr/share/fonts/truetype/dejavu/" + file;
  std::error_code ec;
  if (std::filesystem::exists(system, ec)) return system;
  return Assets::Root() + "/fonts/" + file;
}
}  // namespace

// ---- set-up and teardown ----

void RenderSystem::Init() {
  // Both constructors end here even when no renderer could be made, so the system still becomes
  // current; that is why the drawing methods test renderer_ themselves.
  if (!TTF_WasInit() && TTF_Init() != 0) Log::Warning(std::string("Fonts unavailable: ") + TTF_GetError());
  IMG_Init(IMG_INIT_PNG);
  generation_ = ++gGeneration;
  if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  gCurrent = this;
}

RenderSystem::RenderSystem(SDL_Window* window, std::function<RendererChoice()> choose)
    : window_(window), choose_(std::move(choose)) {
  Init();
}

SDL_Renderer* RenderSystem::Ready() {
  if (!renderer_ && choose_) {
    const RendererChoice choice = choose_();
    choose_ = nullptr;
    Create(choice.software, choice.why);
  }
  return renderer_;
}

void RenderSystem::Create(bool preferSoftware, const std::string& why) {
  // Without this SDL would present the software renderer's picture through GL, loading the very
  // driver the software renderer is there to keep out (a set environment variable still wins).
  auto withoutGl = [] { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); };
  if (preferSoftware) {
    withoutGl();
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) Log::Info(std::string("No software renderer (") + SDL_GetError() + "); trying the accelerated one");
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_ && !preferSoftware) {
    Log::Info(std::string("No accelerated renderer (") + SDL_GetError() + "); drawing in software");
    withoutGl();
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
      // SDL's software renderer reports vsync yet presents at once.
      vsync_ = !software_ && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
      Log::Info(std::string("Renderer: ") + info.name + (why.empty() ? "" : " (" + why + ")"));
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  } else {
    Log::Warning(std::string("No renderer: ") + SDL_GetError());
  }
}

// Leaves window_ null, which turns off frame timing, pacing, the size query in DrawFrame and the
// closing summary lines.
RenderSystem::RenderSystem(int width, int height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) Log::Warning(std::string("No offscreen renderer: ") + SDL_GetError());
  software_ = true;
  Screen::width = width;
  Screen::height = height;
  Init();
}

RenderSystem::~RenderSystem() {
  if (!capturePath_.empty() && !lastFrame_.empty()) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(lastFrame_.data(), lastW_, lastH_, 32, lastW_ * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (s && IMG_SavePNG(s, capturePath_.c_str()) == 0)
      Log::Info("Screenshot written to " + capturePath_);
    else
      Log::Warning("Screenshot could not be written to " + capturePath_ + ": " + SDL_GetError());
    if (s) SDL_FreeSurface(s);
  }
  if (window_) {
    Held h = held();
    if (drawTimes_.count > 0) {
      char line[160];
      std::snprintf(line, sizeof line, "Drawing took %.1f ms a frame at the median, %.1f ms at the 95th percentile, over %ld frames",
                    drawTimes_.Quantile(0.5), drawTimes_.Quantile(0.95), drawTimes_.count);
      Log::Info(line);
    }
    Log::Info("Frames: " + std::to_string(drawTimes_.count) + " drawn, " + std::to_string(unchanged_) +
              " unchanged and not drawn again, " + std::to_string(hidden_) + " not drawn while the window was hidden");
    Log::Info("Drawing held at most " + Mib(h.peakBytes) + " MiB of images and text; at the end " +
              std::to_string(h.images) + " images (" + Mib(h.imageBytes) + " MiB), " + std::to_string(h.texts) +
              " texts (" + Mib(h.textBytes) + " MiB), " + std::to_string(h.fonts) + " fonts, " +
              std::to_string(scaledCopies()) + " pictures kept scaled (" + Mib(h.scaledBytes) + " MiB)");
  }
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
  // Textures go with their renderer.
  doomed_.clear();
  scaled_.clear();
  shown_ = nullptr;
  missing_ = nullptr;
  textures_.clear();
  opaque_.clear();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (gCurrent == this) gCurrent = nullptr;
}

RenderSystem* RenderSystem::Current() { return gCurrent; }

// Cuts the time to a 0.1 ms bin: 12.34 ms lands in bin 123, 250 ms is held to the last bin, 1999,
// and a negative time counts as 0.
void RenderSystem::FrameTimes::Add(double ms) {
  const size_t bin = std::min(bins.size() - 1, static_cast<size_t>(std::max(0.0, ms) / kBinMs));
  ++bins[bin];
  ++count;
}

double RenderSystem::FrameTimes::Quantile(double q) const {
  const long want = std::max(1L, static_cast<long>(std::ceil(q * static_cast<double>(count))));
  long seen = 0;
  for (size_t i = 0; i < bins.size(); ++i) {
    seen += bins[i];
    if (seen >= want) return (static_cast<double>(i) + 0.5) * kBinMs;
  }
  return static_cast<double>(bins.size()) * kBinMs;
}

// ---- textures and fonts ----

SDL_Texture* RenderSystem::MissingPicture() {
  if (missing_ || !renderer_) return missing_;
  // A grey stone with a dark cross: plainly a picture that is not there, never mistaken for one
  // of the game's, and the thing it stands for can still be seen and pressed.
  constexpr int n = 32;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  const Uint32 fill = SDL_MapRGBA(s->format, 150, 150, 160, 255), ink = SDL_MapRGBA(s->format, 70, 60, 80, 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const bool edge = x < 2 || y < 2 || x >= n - 2 || y >= n - 2;
      const bool cross = std::abs(x - y) <= 1 || std::abs(x + y - (n - 1)) <= 1;
      static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = edge || cross ? ink : fill;
    }
  missing_ = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (missing_) {
    SDL_SetTextureBlendMode(missing_, SDL_BLENDMODE_BLEND);
    opaque_.insert(missing_);
  }
  return missing_;
}

SDL_Texture* RenderSystem::Texture(const Sprite* sprite) {
  if (!sprite || !Ready()) return nullptr;
  if (auto it = textures_.find(sprite); it != textures_.end())
    return it->second || sprite->path.empty() ? it->second : MissingPicture();
  SDL_Texture* tex = nullptr;
  if (sprite->path.empty()) {
    Log::Warning("Sprite " + sprite->name + " has no image file");
  } else {
    std::string error;
    bool opaque = false;
    tex = ImageLoader::LoadTexture(renderer_, sprite->path, error, &opaque);
    int w = 0, h = 0;
    if (tex && SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) == 0) {
      ++textureChanges_;
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      if (opaque) opaque_.insert(tex);
      sprite->width = w;
      sprite->height = h;
      imageBytes_ += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    } else {
      Log::Warning("Image " + sprite->path + " " + (error.starts_with("is ") ? error : "could not be loaded: " + error) +
                   "; a stand-in is drawn");
    }
  }
  // A failure is remembered too, so a missing file is reported once, not every frame.
  textures_.emplace(sprite, tex);
  return tex || sprite->path.empty() ? tex : MissingPicture();
}

// Without a texture w and h keep whatever the caller had in them, so they are to be read only
// after true.
bool RenderSystem::TextureSize(const Sprite* sprite, int& w, int& h) {
  SDL_Texture* t = Texture(sprite);
  return t && SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0;
}

TTF_Font* RenderSystem::Font(int pixelSize, bool bold) {
  // Clamping comes before the key is built, so sizes 2 and 4 share one entry. The low bit of the
  // key is the weight: 24 regular is 48, 24 bold is 49, and no two pairs collide.
  pixelSize = std::clamp(pixelSize, 4, 400);
  int key = pixelSize * 2 + (bold ? 1 : 0);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_WasInit() ? TTF_OpenFont(FontPath(bold).c_str(), pixelSize) : nullptr;
  if (!f) Log::Warning(std::string("Font could not be opened: ") + TTF_GetError());
  // A null is cached as well, so a font that cannot be opened is logged once per size and weight
  // until the cache is next cleared.
  fonts_.emplace(key, f);
  return f;
}

int RenderSystem::WidestWord(const std::string& text, int pixelSize, bool bold) {
  TTF_Font* f = Font(pixelSize, bold);
  if (!f) return 0;
  int widest = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(" \n\t", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      int w = 0, h = 0;
      if (TTF_SizeUTF8(f, text.substr(start, end - start).c_str(), &w, &h) == 0) widest = std::max(widest, w);
    }
    start = end + 1;
  }
  return widest;
}

// Fonts and freed textures handed out earlier are dead after this call, so a caller must ask for
// them again instead of keeping the pointers. The flag leaves the memory trim to the next
// DrawFrame.
void RenderSystem::BeforeSceneUnload() {
  ReleaseTexturesAndFonts();
  trimPending_ = true;
}

namespace {
// Images shown by objects that outlive the scene (the loading screen): freeing them would only
// decode them again on the next frame, next to the new scene's images.
void KeptImagesUnder(const Transform& t, std::unordered_set<const Sprite*>& out) {
  // Collects from this object first, then recurses into its children. No active test is made, so
  // the image of a switched-off component is kept too.
  for (auto& c : t.gameObject()->Components())
    if (auto* image = dynamic_cast<Image*>(c.get()); image && image->sprite) out.insert(image->sprite);
  for (Transform* child : t.Children()) KeptImagesUnder(*child, out);
}

// Gathers sprites rather than textures because textures_ is keyed by sprite. Overlay images are
// found through their canvas, world images through SpriteRenderer, with its material's texture.
// Images used only by other kinds of renderer are let go and load again when next asked for.
std::unordered_set<const Sprite*> KeptSprites() {
  std::unordered_set<const Sprite*> kept;
  for (Canvas* c : Canvas::All())
    if (c->Alive() && c->gameObject() && !c->gameObject()->Destroyed() && c->gameObject()->KeptAcrossScenes())
      KeptImagesUnder(c->transform(), kept);
  for (Renderer* r : Renderer::All()) {
    auto* sr = dynamic_cast<SpriteRenderer*>(r);
    if (!sr || !sr->Alive() || !sr->gameObject() || sr->gameObject()->Destroyed() || !sr->gameObject()->KeptAcrossScenes())
      continue;
    if (sr->sprite) kept.insert(sr->sprite);
    if (sr->material && sr->material->texture) kept.insert(sr->material->texture);
  }
  return kept;
}
}  // namespace

void RenderSystem::ReleaseTexturesAndFonts() {
  ++textureChanges_;
  DropScaled(nullptr);
  DropShown();
  const std::unordered_set<const Sprite*> kept = KeptSprites();
  // Failed loads stay remembered, so a missing file is still reported once.
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second && !kept.count(it->first)) {
      int w = 0, h = 0;
      if (SDL_QueryTexture(it->second, nullptr, nullptr, &w, &h) == 0)
        imageBytes_ -= std::min(imageBytes_, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
      opaque_.erase(it->second);
      SDL_DestroyTexture(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
}

RenderSystem::Held RenderSystem::held() const {
  Held h;
  for (auto& [sprite, tex] : textures_) h.images += tex ? 1 : 0;
  h.imageBytes = imageBytes_;
  h.texts = TextCache::LiveTextures();
  h.textBytes = TextCache::LiveBytes();
  for (auto& [k, f] : fonts_) h.fonts += f ? 1 : 0;
  h.scaledBytes = scaledBytes_;
  h.peakBytes = std::max(peakBytes_, h.imageBytes + h.textBytes + h.scaledBytes);
  return h;
}

// ---- the frame ----

void RenderSystem::EndFrame() {
  presented_ = false;
  if (!Ready()) return;
  const Uint64 start = SDL_GetPerformanceCounter();
  HoldFrame();
  if (SameAsDrawn()) {
    // The picture on screen is this frame's already: nothing to draw, nothing to present.
    ++unchanged_;
    DropHeld();
    return;
  }
  const bool partial = drawChanges_ && software_ && Changes(changes_);
  KeepAsDrawn();
  if (partial) {
    RunHeldIn(changes_);
  } else {
    changedPixels_ = 0;
    RunHeld();
  }
  peakBytes_ = std::max(peakBytes_, imageBytes_ + TextCache::LiveBytes() + scaledBytes_);
  if (!capturePath_.empty()) CaptureFrame();
  if (partial && window_ && !std::exchange(presentWhole_, false)) {
    // Only the changed places go to the window.
    std::vector<SDL_Rect>& rects = presentRects_;
    rects.clear();
    for (const Box& b : changes_) rects.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    SDL_RenderFlush(renderer_);
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  } else {
    SDL_RenderPresent(renderer_);
    presentWhole_ = false;
  }
  presented_ = true;
  const Uint64 end = SDL_GetPerformanceCounter();
  if (!window_) return;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  if (drawTimes_.count == 0) {
    char line[64];
    std::snprintf(line, sizeof line, "First frame drawn %.0f ms after start", App::MillisecondsSinceStart());
    Log::Info(line);
  }
  drawTimes_.Add(static_cast<double>(end - start) * 1000.0 / freq);
}

void RenderSystem::SkipFrame() {
  presented_ = false;
  ++hidden_;
  // Drawn again whole once it shows: a hidden window's picture may be gone.
  drawnValid_ = false;
  DropHeld();
}

void RenderSystem::Invalidate() { drawnValid_ = false; }

bool RenderSystem::SameAsDrawn() const {
  return drawnValid_ && drawnTextures_ == textureChanges_ && drawnW_ == Screen::width && drawnH_ == Screen::height &&
         held_ == drawn_ && heldVertices_ == drawnVertices_ && heldIndices_ == drawnIndices_;
}

void RenderSystem::KeepAsDrawn() {
  drawn_ = held_;
  drawnVertices_ = heldVertices_;
  drawnIndices_ = heldIndices_;
  drawnTextures_ = textureChanges_;
  drawnW_ = Screen::width;
  drawnH_ = Screen::height;
  drawnValid_ = true;
}

void RenderSystem::DropHeld() {
  held_.clear();
  heldVertices_.clear();
  heldIndices_.clear();
  for (SDL_Texture* t : doomed_) {
    DropScaled(t);
    SDL_DestroyTexture(t);
  }
  doomed_.clear();
}

void RenderSystem::DrawFrame() {
  if (!Ready()) return;
  HoldFrame();
  // Drawn whole and not presented: the window is given all of the next frame.
  KeepAsDrawn();
  presentWhole_ = window_ != nullptr;
  if (!software_) drawnValid_ = false;
  RunHeld();
}

void RenderSystem::HoldFrame() {
  if (trimPending_) {
    // The old scene's textures and text are gone by now; hand their pages back before the new
    // scene's images are decoded, or they stay counted against the game for the rest of the run.
    trimPending_ = false;
    malloc_trim(0);
  }
  if (window_) FitToScreen();
  quads_ = 0;
  held_.clear();
  holding_ = true;
  if (DrawnSprites::Kept()) DrawnSprites::Begin();
  DrawingCameras(cameras_);
  SDL_Color bg = ToSdl(cameras_.empty() ? Color::Black() : cameras_.front()->backgroundColor);
  Command clear;
  clear.kind = Command::Kind::Clear;
  clear.r = bg.r, clear.g = bg.g, clear.b = bg.b, clear.a = 255;
  clear.opaque = true;
  Submit(clear, {0, 0, Screen::width, Screen::height});
  for (Camera* c : cameras_) DrawWorld(*c);
  DrawFlashes();
  UI::Draw(*this);
  if (topLayer_) topLayer_(*this);
  holding_ = false;
}

// The window sets the screen's size (a replay's playback the recorded one); where the window's
// pixels differ from it, the picture is scaled to fit instead of drawn at another layout.
void RenderSystem::FitToScreen() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  const bool fit = w != Screen::width || h != Screen::height;
  if (!fit && !fitted_) return;
  if (fit && fitted_ && fittedW_ == Screen::width && fittedH_ == Screen::height) return;
  SDL_RenderSetLogicalSize(renderer_, fit ? Screen::width : 0, fit ? Screen::height : 0);
  fitted_ = fit;
  fittedW_ = Screen::width;
  fittedH_ = Screen::height;
}

void RenderSystem::DrawingCameras(std::vector<Camera*>& out) {
  out.clear();
  for (Camera* c : Camera::All())
    if (c->Alive() && c->gameObject() && !c->gameObject()->Destroyed() && c->IsActiveAndEnabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
}

void RenderSystem::WorldDrawOrder(const Camera& cam, std::vector<std::pair<float, Renderer*>>& out) {
  out.clear();
  for (Renderer* r : Renderer::All()) {
    if (!r->Alive() || !r->gameObject() || r->gameObject()->Destroyed() || !r->IsActiveAndEnabled()) continue;
    if (auto* l = dynamic_cast<Light*>(r); l && l->type == Light::Type::Directional) continue;
    out.emplace_back(r->SortDepth(cam), r);
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder < b.second->sortingOrder;
    return a.first > b.first;
  });
}

bool RenderSystem::InView(const Camera& cam, const Vec3 corners[4]) {
  const Transform& ct = cam.transform();
  const Vec3 fwd = ct.Forward(), cp = ct.Position();
  float zmin = 1e30f;
  for (int i = 0; i < 4; ++i) zmin = std::min(zmin, Vec3::Dot(corners[i] - cp, fwd));
  // Quads reaching behind the near plane are dropped rather than clipped: nothing in the game
  // crosses the camera.
  return zmin >= cam.nearClipPlane && zmin <= cam.farClipPlane;
}

void RenderSystem::DrawWorld(Camera& cam) {
  WorldDrawOrder(cam, drawList_);
  bool clipped = false;
  for (auto& [d, r] : drawList_) {
    if (const bool want = cam.Clips() && !r->unclipped; want != clipped) {
      if (want) PushClip(cam.clipRect);
      else PopClip();
      clipped = want;
    }
    r->Draw(*this, cam);
  }
  if (clipped) PopClip();
}

void RenderSystem::DrawFlashes() {
  for (Renderer* r : Renderer::All()) {
    auto* l = dynamic_cast<Light*>(r);
    if (!l || l->type != Light::Type::Directional || !l->Alive() || !l->gameObject() || l->gameObject()->Destroyed() ||
        !l->IsActiveAndEnabled())
      continue;
    Color c = l->EffectiveColor();
    // Even a full flash stays partly see-through: an alpha of 1 becomes 0.3 at intensity 0.5 and
    // 0.6 at intensity 1 or more.
    c.a *= Mathf::Clamp01(l->intensity) * 0.6f;
    FillRect({0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)}, c);
  }
}

// ---- drawing helpers ----

namespace {
// The pixels a rectangle of screen coordinates (y down) may touch.
RenderSystem::Box Around(float x, float y, float w, float h) {
  return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), static_cast<int>(std::ceil(x + w)),
          static_cast<int>(std::ceil(y + h))};
}

RenderSystem::Box Around(const SDL_Vertex* v, int n) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < n; ++i) {
    x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
    y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
  }
  return n > 0 ? Around(x0, y0, x1 - x0, y1 - y0) : RenderSystem::Box{};
}

RenderSystem::Box Meet(const RenderSystem::Box& a, const RenderSystem::Box& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
}  // namespace

void RenderSystem::Submit(Command& c, Box box) {
  c.clipped = clipOn_;
  std::copy(std::begin(clipRect_), std::end(clipRect_), std::begin(c.clip));
  // What SDL rounds on its own may reach a pixel past the rectangle; only opaque commands,
  // whose rectangles are whole pixels, are taken at their word.
  if (!c.opaque) box = {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
  box = Meet(box, {0, 0, Screen::width, Screen::height});
  if (c.clipped) box = Meet(box, {c.clip[0], c.clip[1], c.clip[0] + c.clip[2], c.clip[1] + c.clip[3]});
  c.box = box;
  if (holding_) {
    held_.push_back(c);
    return;
  }
  Run(c);
  heldVertices_.clear();
  heldIndices_.clear();
}

void RenderSystem::Run(const Command& c) {
  // The call's own clip, cut to the box drawn in (RunHeldIn); the call itself keeps its clip,
  // which is what decides how its picture is scaled.
  bool clipped = c.clipped;
  int clip[4] = {c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
  if (limitOn_) {
    const Box own = c.clipped ? Box{c.clip[0], c.clip[1], c.clip[0] + c.clip[2], c.clip[1] + c.clip[3]}
                              : Box{0, 0, Screen::width, Screen::height};
    const Box cut = Meet(own, limit_);
    if (cut.Empty()) return;
    clipped = true;
    clip[0] = cut.x0, clip[1] = cut.y0, clip[2] = cut.x1 - cut.x0, clip[3] = cut.y1 - cut.y0;
  }
  if (clipped != sdlClipOn_ || (clipped && !std::equal(std::begin(clip), std::end(clip), std::begin(sdlClip_)))) {
    const SDL_Rect r{clip[0], clip[1], clip[2], clip[3]};
    SDL_RenderSetClipRect(renderer_, clipped ? &r : nullptr);
    sdlClipOn_ = clipped;
    std::copy(std::begin(clip), std::end(clip), std::begin(sdlClip_));
  }
  const auto blend = static_cast<SDL_BlendMode>(c.blend);
  const bool plain = blend == SDL_BLENDMODE_BLEND;
  switch (c.kind) {
    case Command::Kind::Clear:
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderClear(renderer_);
      break;
    case Command::Kind::Fill: {
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      if (!plain) SDL_SetRenderDrawBlendMode(renderer_, blend);
      const SDL_FRect d{c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
      SDL_RenderFillRectF(renderer_, &d);
      if (!plain) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      break;
    }
    case Command::Kind::Copy: {
      if (CopyShownPart(c)) break;
      SDL_Texture* tex = c.tex;
      SDL_Rect s{c.src[0], c.src[1], c.src[2], c.src[3]};
      if (SDL_Texture* scaled = ScaledCopy(c)) tex = scaled, s = {0, 0, static_cast<int>(c.dst[2]), static_cast<int>(c.dst[3])};
      SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(tex, c.a);
      if (!plain) SDL_SetTextureBlendMode(tex, blend);
      const SDL_FRect d{c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
      SDL_RenderCopyExF(renderer_, tex, &s, &d, 0, nullptr, static_cast<SDL_RendererFlip>(c.flip));
      if (!plain) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
      break;
    }
    case Command::Kind::Geometry: {
      auto mode = [&](SDL_BlendMode m) {
        if (c.tex) SDL_SetTextureBlendMode(c.tex, m);
        else SDL_SetRenderDrawBlendMode(renderer_, m);
      };
      if (!plain) mode(blend);
      const auto* v = reinterpret_cast<const SDL_Vertex*>(heldVertices_.data()) + c.firstVertex;
      SDL_RenderGeometry(renderer_, c.tex, v, c.vertices, c.indices ? heldIndices_.data() + c.firstIndex : nullptr, c.indices);
      if (!plain) mode(SDL_BLENDMODE_BLEND);
      break;
    }
  }
}

// Walks the frame from its last command back, keeping the largest opaque boxes met so far: a
// command inside one of them would be painted over whole.
void RenderSystem::SkipHidden() {
  constexpr size_t kCovers = 8;
  covers_.clear();
  for (size_t i = held_.size(); i-- > 0;) {
    Command& c = held_[i];
    c.skip = c.box.Empty() || std::any_of(covers_.begin(), covers_.end(), [&](const Box& o) { return o.Contains(c.box); });
    if (c.skip || !c.opaque) continue;
    covers_.erase(std::remove_if(covers_.begin(), covers_.end(), [&](const Box& o) { return c.box.Contains(o); }),
                  covers_.end());
    covers_.push_back(c.box);
    if (covers_.size() > kCovers)
      covers_.erase(std::min_element(covers_.begin(), covers_.end(), [](const Box& a, const Box& b) { return a.Area() < b.Area(); }));
  }
}

// The same drawing, wherever its vertices sit among the frame's.
bool RenderSystem::SameDrawing(const Command& a, const std::vector<char>& av, const std::vector<int>& ai,
                               const Command& b, const std::vector<char>& bv, const std::vector<int>& bi) {
  if (a.kind != b.kind || a.blend != b.blend || a.flip != b.flip || a.opaque != b.opaque || a.clipped != b.clipped ||
      a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a || a.tex != b.tex || !(a.box == b.box) ||
      !std::equal(std::begin(a.src), std::end(a.src), std::begin(b.src)) ||
      !std::equal(std::begin(a.dst), std::end(a.dst), std::begin(b.dst)) ||
      (a.clipped && !std::equal(std::begin(a.clip), std::end(a.clip), std::begin(b.clip))) ||
      a.vertices != b.vertices || a.indices != b.indices)
    return false;
  const size_t vs = sizeof(SDL_Vertex);
  return std::equal(av.begin() + static_cast<ptrdiff_t>(a.firstVertex * vs),
                    av.begin() + static_cast<ptrdiff_t>((a.firstVertex + a.vertices) * vs),
                    bv.begin() + static_cast<ptrdiff_t>(b.firstVertex * vs)) &&
         std::equal(ai.begin() + a.firstIndex, ai.begin() + a.firstIndex + a.indices, bi.begin() + b.firstIndex);
}

namespace {
RenderSystem::Box Joined(const RenderSystem::Box& a, const RenderSystem::Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
}  // namespace

bool RenderSystem::Changes(std::vector<Box>& out) const {
  out.clear();
  if (!drawnValid_ || drawnTextures_ != textureChanges_ || drawnW_ != Screen::width || drawnH_ != Screen::height)
    return false;
  // Walks both frames in step; where they part, the nearest place they meet again (a call
  // gone, one come, one changed) is found within a few calls, and what lies between changed.
  constexpr size_t kLook = 48;
  auto same = [&](size_t i, size_t j) {
    return SameDrawing(held_[i], heldVertices_, heldIndices_, drawn_[j], drawnVertices_, drawnIndices_);
  };
  auto add = [&](const Box& b) {
    if (!b.Empty()) out.push_back(b);
  };
  size_t i = 0, j = 0;
  while (i < held_.size() || j < drawn_.size()) {
    if (i < held_.size() && j < drawn_.size() && same(i, j)) {
      ++i, ++j;
      continue;
    }
    // The fewest calls to pass over on both sides before the two agree again.
    size_t bestI = held_.size(), bestJ = drawn_.size();
    for (size_t d = 1; d <= 2 * kLook && bestI == held_.size(); ++d)
      for (size_t a = 0; a <= d; ++a) {
        const size_t ni = i + a, nj = j + (d - a);
        if (ni < held_.size() && nj < drawn_.size() && same(ni, nj)) {
          bestI = ni, bestJ = nj;
          break;
        }
      }
    for (; i < bestI; ++i) add(held_[i].box);
    for (; j < bestJ; ++j) add(drawn_[j].box);
  }
  // Close places merge; few, large boxes draw faster than many small ones.
  constexpr int kNear = 16;
  constexpr size_t kMost = 12;
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t a = 0; a < out.size() && !merged; ++a)
      for (size_t b = a + 1; b < out.size(); ++b) {
        const Box& x = out[a];
        const Box& y = out[b];
        const bool near = x.x0 <= y.x1 + kNear && y.x0 <= x.x1 + kNear && x.y0 <= y.y1 + kNear && y.y0 <= x.y1 + kNear;
        if (!near && out.size() <= kMost) continue;
        out[a] = Joined(x, y);
        out.erase(out.begin() + static_cast<ptrdiff_t>(b));
        merged = true;
        break;
      }
  }
  // A call whose pixels would come out otherwise when cut is drawn whole: its box joins.
  for (Box& b : out)
    for (bool grown = true; grown;) {
      grown = false;
      for (const Command& c : held_)
        if (!Meet(c.box, b).Empty() && !b.Contains(c.box) && !ExactWhenCut(c)) {
          b = Joined(b, c.box);
          grown = true;
        }
    }
  long area = 0;
  for (const Box& b : out) area += b.Area();
  // Past half the window, drawing it whole costs no more.
  if (area * 2 > static_cast<long>(Screen::width) * Screen::height) return false;
  return true;
}

void RenderSystem::RunHeldIn(const std::vector<Box>& boxes) {
  if (skipHidden_) SkipHidden();
  issued_ = skipped_ = 0;
  changedPixels_ = 0;
  for (const Box& b : boxes) {
    changedPixels_ += b.Area();
    limitOn_ = true;
    limit_ = b;
    for (const Command& c : held_) {
      if (c.skip || Meet(c.box, b).Empty()) continue;
      if (c.kind == Command::Kind::Clear) {
        // A clear ignores the clip; the box is filled instead.
        Command fill = c;
        fill.kind = Command::Kind::Fill;
        fill.blend = SDL_BLENDMODE_NONE;
        fill.dst[0] = static_cast<float>(b.x0), fill.dst[1] = static_cast<float>(b.y0);
        fill.dst[2] = static_cast<float>(b.x1 - b.x0), fill.dst[3] = static_cast<float>(b.y1 - b.y0);
        Run(fill);
      } else {
        Run(c);
      }
      ++issued_;
    }
  }
  limitOn_ = false;
  EndRun();
}

void RenderSystem::EndRun() {
  if (sdlClipOn_) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    sdlClipOn_ = false;
  }
  DropHeld();
  DropScaled(nullptr, true);
  ++frame_;
}

void RenderSystem::RunHeld() {
  if (software_ && skipHidden_) SkipHidden();
  issued_ = skipped_ = 0;
  for (const Command& c : held_) {
    if (c.skip) {
      ++skipped_;
      continue;
    }
    Run(c);
    ++issued_;
  }
  EndRun();
}

SDL_Texture* RenderSystem::TextureFrom(SDL_Surface* surface) {
  if (!Ready()) return nullptr;
  ++textureChanges_;
  return SDL_CreateTextureFromSurface(renderer_, surface);
}

void RenderSystem::DestroyTexture(SDL_Texture* tex) {
  if (!tex) return;
  ++textureChanges_;
  if (holding_) {
    doomed_.push_back(tex);
    return;
  }
  DropScaled(tex);
  SDL_DestroyTexture(tex);
}

size_t RenderSystem::ScaledKeyHash::operator()(const ScaledKey& k) const {
  size_t h = std::hash<const void*>()(k.tex);
  for (int v : {k.x, k.y, k.w, k.h, k.dw, k.dh}) h = h * 1000003u ^ static_cast<size_t>(v);
  return h;
}

bool RenderSystem::CopyFits(const Command& c, ScaledKey& key) const {
  if (!software_ || !scaleOnce_ || c.kind != Command::Kind::Copy || c.flip != SDL_FLIP_NONE) return false;
  const int x = static_cast<int>(c.dst[0]), y = static_cast<int>(c.dst[1]);
  const int dw = static_cast<int>(c.dst[2]), dh = static_cast<int>(c.dst[3]);
  if ((dw == c.src[2] && dh == c.src[3]) || dw * dh < 256) return false;
  // Wholly on screen and inside the clip: SDL cuts a clipped scaled picture's source on its
  // own, so a copy cut afterwards could take its pixels from elsewhere.
  const Box whole{x, y, x + dw, y + dh};
  if (!Box{0, 0, Screen::width, Screen::height}.Contains(whole)) return false;
  if (c.clipped && !Box{c.clip[0], c.clip[1], c.clip[0] + c.clip[2], c.clip[1] + c.clip[3]}.Contains(whole)) return false;
  key = {c.tex, c.src[0], c.src[1], c.src[2], c.src[3], dw, dh};
  return true;
}

bool RenderSystem::ExactWhenCut(const Command& c) const {
  // Fills and triangles touch the same pixels however they are cut; so does a picture copied
  // at its own size.
  if (c.kind != Command::Kind::Copy || (c.dst[2] == static_cast<float>(c.src[2]) &&
                                        c.dst[3] == static_cast<float>(c.src[3]) && c.flip == SDL_FLIP_NONE))
    return true;
  if (ShowsPart(c)) return true;
  // SDL takes a scaled picture's pixels from where the cut falls; a copy at the drawn size is
  // copied as it is.
  ScaledKey key;
  if (!CopyFits(c, key)) return false;
  const auto it = scaled_.find(key);
  return it != scaled_.end() && (it->second.tex || it->second.lastFrame == frame_ - 1);
}

SDL_Texture* RenderSystem::ScaledCopy(const Command& c) {
  ScaledKey key;
  if (!CopyFits(c, key)) return nullptr;
  const int dw = key.dw, dh = key.dh;
  Scaled& e = scaled_[key];
  // A size seen for one frame only (a zoom on its way) is not worth a copy.
  const bool steady = e.lastFrame == frame_ - 1 || e.lastFrame == frame_;
  e.lastFrame = frame_;
  if (e.tex || !steady) return e.tex;
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  SDL_QueryTexture(c.tex, &format, nullptr, nullptr, nullptr);
  SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, dw, dh);
  if (!t) return nullptr;
  // Copied as they are (alpha too) by the same nearest-pixel sampling the scaled blend uses.
  SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_NONE);
  const SDL_Rect s{c.src[0], c.src[1], c.src[2], c.src[3]};
  const bool ok = SDL_SetRenderTarget(renderer_, t) == 0 && SDL_RenderCopy(renderer_, c.tex, &s, nullptr) == 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_BLEND);
  if (!ok) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  scaledBytes_ += static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4;
  return e.tex = t;
}

void RenderSystem::DropScaled(const SDL_Texture* source, bool unusedOnly) {
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if ((source && it->first.tex != source) || (unusedOnly && it->second.lastFrame == frame_)) {
      ++it;
      continue;
    }
    if (it->second.tex) {
      scaledBytes_ -= std::min(scaledBytes_, static_cast<size_t>(it->first.dw) * static_cast<size_t>(it->first.dh) * 4);
      SDL_DestroyTexture(it->second.tex);
    }
    it = scaled_.erase(it);
  }
}

bool RenderSystem::ShowsPart(const Command& c) const {
  if (!software_ || !scaleShown_ || c.kind != Command::Kind::Copy || c.flip != SDL_FLIP_NONE) return false;
  const int dx = static_cast<int>(c.dst[0]), dy = static_cast<int>(c.dst[1]);
  const int dw = static_cast<int>(c.dst[2]), dh = static_cast<int>(c.dst[3]);
  const Box screen{0, 0, Screen::width, Screen::height}, shown = Meet({dx, dy, dx + dw, dy + dh}, screen);
  // Scaled and past an edge is the case SDL scales whole.
  if ((dw == c.src[2] && dh == c.src[3]) || screen.Contains({dx, dy, dx + dw, dy + dh}) || shown.Empty()) return false;
  Uint32 format = 0;
  int access = 0;
  return SDL_QueryTexture(c.tex, &format, &access, nullptr, nullptr) == 0 && access == SDL_TEXTUREACCESS_STREAMING &&
         SDL_BYTESPERPIXEL(format) == 4;
}

bool RenderSystem::CopyShownPart(const Command& c) {
  if (!ShowsPart(c)) return false;
  const int dx = static_cast<int>(c.dst[0]), dy = static_cast<int>(c.dst[1]);
  const int dw = static_cast<int>(c.dst[2]), dh = static_cast<int>(c.dst[3]);
  const Box screen{0, 0, Screen::width, Screen::height}, shown = Meet({dx, dy, dx + dw, dy + dh}, screen);
  Uint32 format = 0;
  SDL_QueryTexture(c.tex, &format, nullptr, nullptr, nullptr);
  const int sw = shown.x1 - shown.x0, sh = shown.y1 - shown.y0;
  int w = 0, h = 0;
  Uint32 have = 0;
  if (shown_ && (SDL_QueryTexture(shown_, &have, nullptr, &w, &h) != 0 || have != format || w < sw || h < sh)) DropShown();
  if (!shown_) {
    shown_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, Screen::width, Screen::height);
    if (!shown_) return false;
    shownBytes_ = static_cast<size_t>(Screen::width) * static_cast<size_t>(Screen::height) * 4;
    scaledBytes_ += shownBytes_;
  }
  void* from = nullptr;
  void* to = nullptr;
  int fromPitch = 0, toPitch = 0;
  const SDL_Rect part{0, 0, sw, sh};
  if (SDL_LockTexture(c.tex, nullptr, &from, &fromPitch) != 0) return false;
  if (SDL_LockTexture(shown_, &part, &to, &toPitch) != 0) {
    SDL_UnlockTexture(c.tex);
    return false;
  }
  // SDL's nearest-pixel stretch: source steps in 16.16 fixed point, sampled at their middles.
  const Uint32 stepX = (static_cast<Uint32>(c.src[2]) << 16) / static_cast<Uint32>(dw);
  const Uint32 stepY = (static_cast<Uint32>(c.src[3]) << 16) / static_cast<Uint32>(dh);
  for (int j = 0; j < sh; ++j) {
    const Uint32 y = stepY / 2 + static_cast<Uint32>(shown.y0 - dy + j) * stepY;
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const char*>(from) +
                                                      static_cast<ptrdiff_t>(c.src[1] + static_cast<int>(y >> 16)) * fromPitch) +
                      c.src[0];
    auto* out = reinterpret_cast<Uint32*>(static_cast<char*>(to) + static_cast<ptrdiff_t>(j) * toPitch);
    Uint32 x = stepX / 2 + static_cast<Uint32>(shown.x0 - dx) * stepX;
    for (int i = 0; i < sw; ++i, x += stepX) out[i] = row[x >> 16];
  }
  SDL_UnlockTexture(shown_);
  SDL_UnlockTexture(c.tex);
  SDL_SetTextureColorMod(shown_, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(shown_, c.a);
  SDL_SetTextureBlendMode(shown_, static_cast<SDL_BlendMode>(c.blend));
  const SDL_Rect at{shown.x0, shown.y0, sw, sh};
  SDL_RenderCopy(renderer_, shown_, &part, &at);
  return true;
}

void RenderSystem::DropShown() {
  if (!shown_) return;
  SDL_DestroyTexture(shown_);
  shown_ = nullptr;
  scaledBytes_ -= std::min(scaledBytes_, shownBytes_);
  shownBytes_ = 0;
}

int RenderSystem::scaledCopies() const {
  return static_cast<int>(std::count_if(scaled_.begin(), scaled_.end(), [](const auto& e) { return e.second.tex != nullptr; }));
}

// A geometry command with room for n vertices at the end of the frame's held ones.
SDL_Vertex* RenderSystem::HoldGeometry(Command& cmd, SDL_Texture* tex, int blend, int n) {
  cmd.kind = Command::Kind::Geometry;
  cmd.tex = tex;
  cmd.blend = blend;
  cmd.firstVertex = static_cast<int>(heldVertices_.size() / sizeof(SDL_Vertex));
  cmd.vertices = n;
  heldVertices_.resize(heldVertices_.size() + static_cast<size_t>(n) * sizeof(SDL_Vertex));
  return reinterpret_cast<SDL_Vertex*>(heldVertices_.data()) + cmd.firstVertex;
}

void RenderSystem::DrawQuad(SDL_Texture* tex, const Vec2 screen[4], const Vec2 uv[4], Color color, bool additive) {
  if (!renderer_ || color.a <= 0) return;
  SDL_Color c = ToSdl(color);
  float h = static_cast<float>(Screen::height);
  if (DrawAlignedQuad(tex, screen, uv, c, additive)) return;
  Command cmd;
  SDL_Vertex* v = HoldGeometry(cmd, tex, tex && additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, 4);
  for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{{screen[i].x, h - screen[i].y}, c, {uv[i].x, uv[i].y}};
  cmd.firstIndex = static_cast<int>(heldIndices_.size());
  cmd.indices = 6;
  heldIndices_.insert(heldIndices_.end(), {0, 1, 2, 0, 2, 3});
  Submit(cmd, Around(v, 4));
  ++quads_;
}

// Upright rectangles (most sprites facing the camera, all unturned overlay elements) go
// through the blitter, which the software renderer runs far faster than its triangle filler.
bool RenderSystem::DrawAlignedQuad(SDL_Texture* tex, const Vec2 s[4], const Vec2 uv[4], const SDL_Color& c, bool additive) {
  auto same = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
  auto sameUv = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
  if (!same(s[0].x, s[1].x) || !same(s[2].x, s[3].x) || !same(s[1].y, s[2].y) || !same(s[0].y, s[3].y)) return false;
  if (!sameUv(uv[0].x, uv[1].x) || !sameUv(uv[2].x, uv[3].x) || !sameUv(uv[1].y, uv[2].y) || !sameUv(uv[0].y, uv[3].y))
    return false;
  float w = s[3].x - s[0].x, hh = s[1].y - s[0].y;
  if (w <= 0 || hh <= 0) return false;
  SDL_FRect dst{s[0].x, static_cast<float>(Screen::height) - s[1].y, w, hh};
  if (software_) {
    // SDL's software renderer cuts a rectangle's corner and size to whole pixels each on its
    // own, so pieces drawn side by side (a sliced panel) leave a pixel gap where their edges
    // fall between pixels. Each edge goes to the first pixel whose centre it covers instead, the
    // rule a GPU fills by, so neighbours meet and a picture lands where the GPU puts it.
    auto edge = [](float v) { return std::ceil(v - 0.5f); };
    const float left = edge(dst.x), top = edge(dst.y);
    dst = {left, top, edge(dst.x + dst.w) - left, edge(dst.y + dst.h) - top};
    if (dst.w <= 0 || dst.h <= 0) return true;  // thinner than a pixel: a GPU draws nothing either
  }
  Command cmd;
  cmd.r = c.r, cmd.g = c.g, cmd.b = c.b, cmd.a = c.a;
  cmd.dst[0] = dst.x, cmd.dst[1] = dst.y, cmd.dst[2] = dst.w, cmd.dst[3] = dst.h;
  const Box box = Around(dst.x, dst.y, dst.w, dst.h);
  if (!tex) {
    // An opaque cover is a plain fill; blending it pixel by pixel cost 3 ms at 1280x720.
    const bool cover = software_ && !additive && c.a == 255;
    cmd.kind = Command::Kind::Fill;
    cmd.blend = additive ? SDL_BLENDMODE_ADD : cover ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    cmd.opaque = cover;
    Submit(cmd, box);
    ++quads_;
    return true;
  }
  int tw = 0, th = 0;
  if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0) return false;
  float u0 = uv[0].x, u1 = uv[3].x, vTop = uv[1].y, vBottom = uv[0].y;
  int flip = SDL_FLIP_NONE;
  if (u0 > u1) std::swap(u0, u1), flip |= SDL_FLIP_HORIZONTAL;
  if (vTop > vBottom) std::swap(vTop, vBottom), flip |= SDL_FLIP_VERTICAL;
  SDL_Rect src{static_cast<int>(std::lround(u0 * static_cast<float>(tw))), static_cast<int>(std::lround(vTop * static_cast<float>(th))),
               static_cast<int>(std::lround((u1 - u0) * static_cast<float>(tw))),
               static_cast<int>(std::lround((vBottom - vTop) * static_cast<float>(th)))};
  if (src.w <= 0 || src.h <= 0) return true;  // nothing of the image is shown
  // Blending an opaque picture drawn opaque gives its own pixels, but SDL's software scaler
  // blends three times slower than it copies (a full-screen sky at 1920x1080: 12 ms against 4).
  const bool copy = software_ && !additive && c.a == 255 && opaque_.count(tex) != 0;
  cmd.kind = Command::Kind::Copy;
  cmd.tex = tex;
  cmd.blend = additive ? SDL_BLENDMODE_ADD : copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  cmd.flip = flip;
  // A mirrored copy takes another path through SDL; only a plain one is counted on to cover.
  cmd.opaque = copy && flip == SDL_FLIP_NONE;
  cmd.src[0] = src.x, cmd.src[1] = src.y, cmd.src[2] = src.w, cmd.src[3] = src.h;
  Submit(cmd, box);
  ++quads_;
  return true;
}

bool RenderSystem::DrawWorldQuad(const Camera& cam, SDL_Texture* tex, const Vec3 corners[4], const Vec2 uv[4], Color color,
                                 bool additive) {
  if (!renderer_ || color.a <= 0 || !InView(cam, corners)) return false;
  const Transform& ct = cam.transform();
  Vec3 fwd = ct.Forward(), cp = ct.Position();
  float zmin = 1e30f, zmax = -1e30f;
  for (int i = 0; i < 4; ++i) {
    float z = Vec3::Dot(corners[i] - cp, fwd);
    zmin = std::min(zmin, z);
    zmax = std::max(zmax, z);
  }
  int n = 1;
  if (!cam.orthographic && zmax / zmin > 1.01f) {
    static const int cap[3] = {2, 4, 8};
    n = std::clamp(static_cast<int>(std::ceil((zmax / zmin - 1.0f) * 24.0f)), 1, cap[QualitySettings::GetQualityLevel()]);
  }
  if (n == 1) {
    Vec2 s[4];
    for (int i = 0; i < 4; ++i) {
      Vec3 p = cam.WorldToScreenPoint(corners[i]);
      s[i] = {p.x, p.y};
    }
    DrawQuad(tex, s, uv, color, additive);
    return true;
  }
  // Corners 0..3 are BL, TL, TR, BR; u runs 0→3 (left to right), v runs 0→1 (bottom to top).
  Command cmd;
  SDL_Vertex* v = HoldGeometry(cmd, tex, tex && additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, (n + 1) * (n + 1));
  SDL_Color c = ToSdl(color);
  float h = static_cast<float>(Screen::height);
  for (int j = 0; j <= n; ++j) {
    float tv = static_cast<float>(j) / static_cast<float>(n);
    Vec3 left = Vec3::LerpUnclamped(corners[0], corners[1], tv), right = Vec3::LerpUnclamped(corners[3], corners[2], tv);
    Vec2 uvl = uv[0] + (uv[1] - uv[0]) * tv, uvr = uv[3] + (uv[2] - uv[3]) * tv;
    for (int i = 0; i <= n; ++i) {
      float tu = static_cast<float>(i) / static_cast<float>(n);
      Vec3 p = cam.WorldToScreenPoint(Vec3::LerpUnclamped(left, right, tu));
      Vec2 t = uvl + (uvr - uvl) * tu;
      v[j * (n + 1) + i] = SDL_Vertex{{p.x, h - p.y}, c, {t.x, t.y}};
    }
  }
  cmd.firstIndex = static_cast<int>(heldIndices_.size());
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int a = j * (n + 1) + i, b = a + 1, d = a + (n + 1), e = d + 1;
      heldIndices_.insert(heldIndices_.end(), {a, d, e, a, e, b});
    }
  cmd.indices = static_cast<int>(heldIndices_.size()) - cmd.firstIndex;
  Submit(cmd, Around(v, cmd.vertices));
  ++quads_;
  return true;
}

void RenderSystem::DrawWorldTriangle(const Camera& cam, const Vec3 p[3], const Color c[3], bool additive) {
  if (!renderer_) return;
  float h = static_cast<float>(Screen::height);
  SDL_Vertex v[3];
  for (int i = 0; i < 3; ++i) {
    Vec3 s = cam.WorldToScreenPoint(p[i]);
    if (s.z < cam.nearClipPlane) return;
    v[i] = SDL_Vertex{{s.x, h - s.y}, ToSdl(c[i]), {0, 0}};
  }
  Command cmd;
  std::copy_n(v, 3, HoldGeometry(cmd, nullptr, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, 3));
  Submit(cmd, Around(v, 3));
}

void RenderSystem::FillRect(const Rect& r, Color color) {
  if (!renderer_ || color.a <= 0) return;
  SDL_Color c = ToSdl(color);
  Command cmd;
  cmd.kind = Command::Kind::Fill;
  cmd.blend = SDL_BLENDMODE_BLEND;
  cmd.r = c.r, cmd.g = c.g, cmd.b = c.b, cmd.a = c.a;
  cmd.dst[0] = r.x, cmd.dst[1] = static_cast<float>(Screen::height) - r.y - r.height, cmd.dst[2] = r.width, cmd.dst[3] = r.height;
  Submit(cmd, Around(cmd.dst[0], cmd.dst[1], cmd.dst[2], cmd.dst[3]));
}

void RenderSystem::PushClip(const Rect& r) {
  // Each entry is already cut to the one below it, so PopClip can reapply the new top alone. The
  // push happens without a renderer too, which keeps pushes and pops paired.
  clips_.push_back(clips_.empty() ? r : r.Intersection(clips_.back()));
  ApplyClip(clips_.back());
}

void RenderSystem::ApplyClip(const Rect& c) {
  int x0 = static_cast<int>(std::floor(c.x)), x1 = static_cast<int>(std::ceil(c.x + c.width));
  int top = static_cast<int>(std::floor(static_cast<float>(Screen::height) - c.y - c.height));
  int bottom = static_cast<int>(std::ceil(static_cast<float>(Screen::height) - c.y));
  // SDL reads an empty clip rectangle as no clip at all; one pixel off screen clips everything.
  const int sr[4] = {x0, top, x1 - x0, bottom - top}, none[4] = {-2, -2, 1, 1};
  std::copy_n(x1 > x0 && bottom > top ? sr : none, 4, clipRect_);
  clipOn_ = true;
}

void RenderSystem::PopClip() {
  if (clips_.empty()) return;
  clips_.pop_back();
  if (clips_.empty()) clipOn_ = false;
  else ApplyClip(clips_.back());
}

// ---- read-back ----

void RenderSystem::CaptureLastFrameTo(std::string path) { capturePath_ = std::move(path); }

void RenderSystem::CaptureFrame() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  lastFrame_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, lastFrame_.data(), w * 4) != 0) {
    // An empty buffer is how SaveScreenshot and the destructor learn that there is nothing to
    // write. The stored size changes only after a successful read, so it matches the pixels.
    lastFrame_.clear();
    return;
  }
  lastW_ = w;
  lastH_ = h;
}

const std::vector<unsigned char>& RenderSystem::ReadBack() {
  lastFrame_.clear();
  if (renderer_) CaptureFrame();
  return lastFrame_;
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
  if (!Ready()) {
    Log::Warning("No renderer for a screenshot");
    return false;
  }
  DrawFrame();
  CaptureFrame();
  if (lastFrame_.empty()) {
    Log::Warning(std::string("Screen could not be read: ") + SDL_GetError());
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(lastFrame_.data(), lastW_, lastH_, 32, lastW_ * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) Log::Warning("Screenshot could not be written to " + path + ": " + IMG_GetError());
  if (s) SDL_FreeSurface(s);
  return ok;
}

Color RenderSystem::ReadPixel(int x, int y) {
  if (!Ready()) return Color::Clear();
  Uint32 px = 0;
  SDL_Rect r{x, Screen::height - 1 - y, 1, 1};
  if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4) != 0) return Color::Clear();
  return {static_cast<float>((px >> 16) & 0xFF) / 255.0f, static_cast<float>((px >> 8) & 0xFF) / 255.0f,
          static_cast<float>(px & 0xFF) / 255.0f, static_cast<float>((px >> 24) & 0xFF) / 255.0f};
}

}  // namespace velmora
