#include "engine/render/ImageLoader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/Files.h"

namespace velmora {

namespace {
// The texture format SDL itself picks for a decoded PNG with alpha on this renderer, so the
// banded path draws exactly as a texture made from a whole decoded surface.
Uint32 FormatFor(SDL_Renderer* renderer) {
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  if (SDL_Surface* probe = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32)) {
    if (SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, probe)) {
      SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
      SDL_DestroyTexture(t);
    }
    SDL_FreeSurface(probe);
  }
  return format;
}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FILE* file = nullptr;
  ~PngReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

struct TextureOwner {
  SDL_Texture* texture = nullptr;
  ~TextureOwner() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

// libpng's own handlers print to standard error; a broken file is reported by the caller.
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// The header says whether the banded path can take the file; libpng reports errors by
// longjmp, so nothing with a destructor lives inside these two functions' frames.
bool ReadHeader(PngReader& r, png_uint_32& w, png_uint_32& h) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_init_io(r.png, r.file);
  png_read_info(r.png, r.info);
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(r.png, r.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  if (depth != 8 || interlace != PNG_INTERLACE_NONE || png_get_valid(r.png, r.info, PNG_INFO_tRNS)) return false;
  if (colour == PNG_COLOR_TYPE_RGB)
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
  else if (colour != PNG_COLOR_TYPE_RGB_ALPHA)
    return false;
  png_read_update_info(r.png, r.info);
  return png_get_rowbytes(r.png, r.info) == static_cast<size_t>(w) * 4;
}

bool ReadRows(PngReader& r, png_bytep* rows, png_uint_32 count) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_rows(r.png, rows, nullptr, count);
  return true;
}

// A PNG's size from its header (the IHDR chunk comes first), before anything is decoded.
bool PngSize(std::FILE* file, long& w, long& h) {
  unsigned char head[24];
  if (std::fread(head, 1, sizeof head, file) != sizeof head || png_sig_cmp(head, 0, 8) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0)
    return false;
  auto be32 = [&](int at) {
    return (static_cast<long>(head[at]) << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  w = be32(16);
  h = be32(20);
  return true;
}

// Null when the file is not one the banded path takes or fails on the way; failed says which.
SDL_Texture* LoadBanded(SDL_Renderer* renderer, std::FILE* file, bool& failed, bool& opaque) {
  failed = false;
  opaque = true;
  PngReader r;
  r.file = file;
  png_byte sig[8];
  if (std::fread(sig, 1, sizeof sig, r.file) != sizeof sig || png_sig_cmp(sig, 0, sizeof sig) != 0) return nullptr;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
  if (!r.png) return nullptr;
  r.info = png_create_info_struct(r.png);
  if (!r.info) return nullptr;
  png_set_sig_bytes(r.png, sizeof sig);
  png_uint_32 w = 0, h = 0;
  if (!ReadHeader(r, w, h) || w == 0 || h == 0) return nullptr;
  const Uint32 format = FormatFor(renderer);
  // On SDL's software renderer a streaming texture is the same surface as a static one, but its
  // pixels can be read: the drawing path scales from them.
  SDL_RendererInfo info;
  const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  TextureOwner tex;
  tex.texture = SDL_CreateTexture(renderer, format, software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                  static_cast<int>(w), static_cast<int>(h));
  if (!tex.texture) return nullptr;
  const int pitch = static_cast<int>(w) * 4;
  std::vector<unsigned char> band(static_cast<size_t>(pitch) * ImageLoader::kBandRows);
  std::vector<unsigned char> converted(format == SDL_PIXELFORMAT_RGBA32 ? 0 : band.size());
  std::vector<png_bytep> rows(ImageLoader::kBandRows);
  for (png_uint_32 y = 0; y < h; y += ImageLoader::kBandRows) {
    const png_uint_32 n = std::min<png_uint_32>(ImageLoader::kBandRows, h - y);
    for (png_uint_32 i = 0; i < n; ++i) rows[i] = band.data() + static_cast<size_t>(i) * static_cast<size_t>(pitch);
    if (!ReadRows(r, rows.data(), n)) {
      failed = true;
      return nullptr;
    }
    for (size_t a = 3; opaque && a < static_cast<size_t>(pitch) * n; a += 4) opaque = band[a] == 0xFF;
    const void* pixels = band.data();
    if (!converted.empty()) {
      if (SDL_ConvertPixels(static_cast<int>(w), static_cast<int>(n), SDL_PIXELFORMAT_RGBA32, band.data(), pitch, format,
                            converted.data(), pitch) != 0)
        return nullptr;
      pixels = converted.data();
    }
    SDL_Rect rect{0, static_cast<int>(y), static_cast<int>(w), static_cast<int>(n)};
    if (SDL_UpdateTexture(tex.texture, &rect, pixels, pitch) != 0) return nullptr;
  }
  SDL_Texture* out = tex.texture;
  tex.texture = nullptr;
  return out;
}
}  // namespace

SDL_Texture* ImageLoader::LoadTexture(SDL_Renderer* renderer, const std::string& path, std::string& error, bool* opaque) {
  if (opaque) *opaque = false;
  const int fd = Files::OpenRegular(path, &error);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    error = "cannot be read";
    return nullptr;
  }
  struct Closer {
    std::FILE*& f;
    ~Closer() {
      if (f) std::fclose(f);
    }
  } closer{file};
  // Decoding costs four bytes a pixel whatever the file's size: the size is read first.
  long w = 0, h = 0;
  if (!PngSize(file, w, h)) {
    error = "is not a PNG image";
    return nullptr;
  }
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
    error = "is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, outside 1 to " + std::to_string(kMaxSide) +
            " a side";
    return nullptr;
  }
  std::rewind(file);
  bool failed = false, solid = false;
  if (SDL_Texture* t = LoadBanded(renderer, file, failed, solid)) {
    if (opaque) *opaque = solid;
    return t;
  }
  if (failed) {
    error = "broken PNG data";
    return nullptr;
  }
  std::rewind(file);
  SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
  if (!rw) {
    error = SDL_GetError();
    return nullptr;
  }
  file = nullptr;  // closed with rw
  SDL_Surface* s = IMG_Load_RW(rw, 1);
  if (!s) {
    error = IMG_GetError();
    return nullptr;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  // Only a format without alpha and without a transparent colour is known opaque here.
  if (opaque && t) *opaque = s->format->Amask == 0 && SDL_HasColorKey(s) == SDL_FALSE && !s->format->palette;
  SDL_FreeSurface(s);
  if (!t) error = SDL_GetError();
  return t;
}

}  // namespace velmora
