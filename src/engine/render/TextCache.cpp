/*
 * Keeps a text rasterised as one texture, so that asking for it again unchanged costs only a
 * comparison. Update compares its arguments and the renderer's generation with those stored, and
 * on a difference lets Release drop the old texture before making the new one. Counters shared by
 * every cache follow the live textures and their bytes.
 */
#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstddef>

#include "engine/Log.h"
#include "engine/render/RenderSystem.h"

namespace velmora {

namespace {
long gRasterCount = 0;
int gLiveTextures = 0;
size_t gLiveBytes = 0;
size_t Bytes(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }

// The first and one past the last column with any coverage (the whole width when unreadable).
void InkColumns(SDL_Surface* s, int& left, int& right) {
  left = 0;
  right = s->w;
  if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return;
  int lo = s->w, hi = 0;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
    // Each row looks only outside the range found so far: with lo 3 and hi 10, columns 0 to 2 from
    // the left, then from the last column down to 10.
    for (int x = 0; x < lo; ++x)
      if (row[x] & s->format->Amask) {
        lo = x;
        break;
      }
    for (int x = s->w - 1; x >= std::max(hi, lo); --x)
      if (row[x] & s->format->Amask) {
        hi = x + 1;
        break;
      }
  }
  SDL_UnlockSurface(s);
  // Without any coverage hi stays 0, and the whole width set above stands.
  if (hi > lo) left = lo, right = hi;
}
}  // namespace

long TextCache::RasterCount() { return gRasterCount; }
int TextCache::LiveTextures() { return gLiveTextures; }
size_t TextCache::LiveBytes() { return gLiveBytes; }

TextCache::~TextCache() { Release(); }

void TextCache::Release() {
  // A texture of a renderer that is gone was freed with it.
  RenderSystem* rs = RenderSystem::Current();
  if (texture_ && rs && rs->generation() == generation_) rs->DestroyTexture(static_cast<SDL_Texture*>(texture_));
  // The counters drop even when the texture went with its renderer, and before the sizes are
  // zeroed, since Bytes needs them.
  if (texture_) {
    --gLiveTextures;
    gLiveBytes -= Bytes(width_, height_);
  }
  texture_ = nullptr;
  width_ = height_ = inkLeft_ = inkWidth_ = 0;
}

bool TextCache::Update(RenderSystem& rs, const std::string& text, int pixelSize, bool bold, int wrapWidth, int align,
                       int outline) {
  if (texture_ && generation_ == rs.generation() && text == text_ && pixelSize == size_ && bold == bold_ &&
      wrapWidth == wrap_ && align == align_ && outline == outline_)
    return true;
  if (!texture_ && generation_ == rs.generation() && text == text_ && pixelSize == size_ && bold == bold_ &&
      wrapWidth == wrap_ && align == align_ && outline == outline_ && size_ != 0)
    return false;  // already known to render as nothing
  // Release compares the old generation_, so it runs before the new one is stored. The arguments
  // are stored before the early returns, so a failure is remembered and not retried until
  // something changes.
  Release();
  text_ = text;
  size_ = pixelSize;
  bold_ = bold;
  wrap_ = wrapWidth;
  align_ = align;
  outline_ = outline;
  generation_ = rs.generation();
  if (text.empty() || pixelSize <= 0) return false;
  TTF_Font* font = rs.Font(pixelSize, bold);
  if (!font) return false;
  // Font hands out a cached font, so an outline left on it would show in other texts; it goes back
  // to 0 after rendering.
  TTF_SetFontOutline(font, outline);
  TTF_SetFontWrappedAlign(font, align == 1 ? TTF_WRAPPED_ALIGN_CENTER : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                                                  : TTF_WRAPPED_ALIGN_LEFT);
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surf = wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrapWidth))
                                    : TTF_RenderUTF8_Blended(font, text.c_str(), white);
  lineHeight_ = TTF_FontLineSkip(font);
  TTF_SetFontOutline(font, 0);
  ++gRasterCount;
  if (!surf) {
    Log::Warning(std::string("Text could not be rendered: ") + TTF_GetError());
    return false;
  }
  SDL_Texture* tex = rs.TextureFrom(surf);
  width_ = surf->w;
  height_ = surf->h;
  int inkRight = 0;
  InkColumns(surf, inkLeft_, inkRight);
  inkWidth_ = inkRight - inkLeft_;
  SDL_FreeSurface(surf);
  if (!tex) {
    width_ = height_ = 0;
    return false;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  texture_ = tex;
  ++gLiveTextures;
  gLiveBytes += Bytes(width_, height_);
  return true;
}

}  // namespace velmora
