#include "engine/render/ImageLoader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "OffscreenFixture.h"

namespace velmora::test {
namespace {

// Every pixel of a texture as the renderer draws it at 1:1, blending off (raw colour and alpha).
std::vector<Uint32> Drawn(SDL_Renderer* r, SDL_Texture* t, int w, int h) {
  // Clearing to transparent black keeps pixels of the texture drawn before from leaking into this
  // result. With blending off, the copy overwrites alpha as well as colour.
  SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
  SDL_RenderClear(r);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  SDL_Rect dst{0, 0, w, h};
  SDL_RenderCopy(r, t, nullptr, &dst);
  std::vector<Uint32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  SDL_RenderReadPixels(r, &dst, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
  return px;
}

// Provides test pictures with a known pattern. The files are written when a test asks for them,
// and the caller gets the path.
class ImageLoading : public OffscreenTest {
 protected:
  // A picture taller than a band, every row and column different, in the given pixel format.
  std::string Write(const std::string& name, Uint32 format, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format);
    // In a palette format a pixel is an index, so the colours go into the table first and the loop
    // below writes only indices.
    if (s->format->palette) {
      SDL_Color colours[256];
      for (int i = 0; i < 256; ++i) colours[i] = {Uint8(i), Uint8(255 - i), Uint8(i * 7), 255};
      SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Rows are found by pitch, since SDL may pad them beyond the width times the pixel size.
        Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
        if (s->format->palette) {
          *p = Uint8((x * 3 + y) & 0xFF);
          continue;
        }
        // Alpha depends on the row: 255 in row 0, 254 in row 1, down to 128 in row 127, then 255
        // again. Formats without alpha drop it. The colour products wrap at 256.
        Uint32 v = SDL_MapRGBA(s->format, Uint8(x * 9), Uint8(y), Uint8(x * y), Uint8(255 - (y & 0x7F)));
        // Copies just the bytes one pixel has. Writing all four of v into a 3-byte RGB24 pixel
        // would spill into the next one or past the end of the row.
        SDL_memcpy(p, &v, s->format->BytesPerPixel);
      }
    std::string path = DataDir() + "/" + name + ".png";
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    return path;
  }
};

// The loader gives exactly the pixels SDL's own decode and upload give, for pictures of many
// bands and every kind of PNG the game might ship.
TEST_F(ImageLoading, TexturesHoldTheSamePixelsAsSdlsOwnDecode) {
  struct Case {
    const char* name;
    Uint32 format;
    int w, h;
  };
  // Two full bands and 13 rows of a third, so both band boundaries and an incomplete last band are
  // exercised.
  const int tall = ImageLoader::kBandRows * 2 + 13;
  const Case cases[] = {
      {"rgba", SDL_PIXELFORMAT_ARGB8888, 40, tall},
      {"rgb", SDL_PIXELFORMAT_RGB24, 33, tall},
      {"palette", SDL_PIXELFORMAT_INDEX8, 20, tall},
      {"one-band", SDL_PIXELFORMAT_ARGB8888, 7, 5},
  };
  SDL_Renderer* r = rs().sdl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.format, c.w, c.h);
    std::string error;
    SDL_Texture* ours = ImageLoader::LoadTexture(r, path, error);
    ASSERT_NE(ours, nullptr) << error;
    int w = 0, h = 0;
    SDL_QueryTexture(ours, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    SDL_Texture* theirs = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    ASSERT_NE(theirs, nullptr);
    // Both textures are drawn into the same rectangle, limited to what the target can hold, so the
    // two results have equal length and can be compared index by index.
    const int dw = std::min(c.w, kWidth), dh = std::min(c.h, kHeight);
    std::vector<Uint32> a = Drawn(r, ours, dw, dh), b = Drawn(r, theirs, dw, dh);
    int differing = 0;
    // Mismatches are counted, so a bad decode gives one failure with a number, not one for every
    // pixel.
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_EQ(differing, 0);
    SDL_DestroyTexture(ours);
    SDL_DestroyTexture(theirs);
  }
}

// Opaque pictures are copied instead of blended, so one see-through pixel anywhere, the last
// band's last row included, must keep a picture off that path.
TEST_F(ImageLoading, OpaqueOnlyWhenNoPixelShowsThrough) {
  const int tall = ImageLoader::kBandRows * 2 + 13;
  // A negative clearX means no see-through pixel. Otherwise one pixel gets alpha 254, the smallest
  // step below opaque, which a check with any tolerance would miss.
  auto solid = [&](const char* name, int clearX, int clearY) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, tall, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 30, 255));
    if (clearX >= 0) {
      SDL_Rect one{clearX, clearY, 1, 1};
      SDL_FillRect(s, &one, SDL_MapRGBA(s->format, 10, 200, 30, 254));
    }
    std::string path = DataDir() + "/" + name + ".png";
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    return path;
  };
  struct Case {
    std::string path;
    bool opaque;
  };
  const Case cases[] = {
      {solid("solid", -1, -1), true},
      {solid("last-pixel", 29, tall - 1), false},
      {solid("first-pixel", 0, 0), false},
      {Write("rgb", SDL_PIXELFORMAT_RGB24, 33, tall), true},
      {Write("alpha", SDL_PIXELFORMAT_ARGB8888, 40, tall), false},
      {Write("palette", SDL_PIXELFORMAT_INDEX8, 20, tall), false},  // SDL_image's path: not known
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    // Starts as the opposite of the expected answer, so the case passes only if the loader really
    // sets it.
    bool opaque = !c.opaque;
    SDL_Texture* t = ImageLoader::LoadTexture(rs().sdl(), c.path, error, &opaque);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(opaque, c.opaque);
    SDL_DestroyTexture(t);
  }
}

TEST_F(ImageLoading, BrokenOrMissingFilesGiveNoTextureAndAReason) {
  const std::string path = Write("cut", SDL_PIXELFORMAT_ARGB8888, 40, ImageLoader::kBandRows * 3);
  // Half the file keeps the PNG signature and header but loses pixel data, so loading has to fail
  // during decoding and not at the first look. The other two files fail earlier: one is no PNG,
  // one does not exist.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  const std::string notPng = DataDir() + "/not.png";
  { std::FILE* f = std::fopen(notPng.c_str(), "wb"); std::fputs("hello", f); std::fclose(f); }
  for (const std::string& p : {path, notPng, DataDir() + "/missing.png"}) {
    SCOPED_TRACE(p);
    // A fresh string for each file, so a reason left by the previous one cannot satisfy the check.
    std::string error;
    EXPECT_EQ(ImageLoader::LoadTexture(rs().sdl(), p, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

// The size is read from the header: a picture too large to decode is refused before its pixels
// are, and nothing that is not a regular file is waited on.
TEST_F(ImageLoading, TooLargeOrNotAFilePicturesAreRefusedUndecoded) {
  // Only a header: a decoder that went on would fail on the data, or allocate for it first.
  const std::string huge = DataDir() + "/huge.png";
  {
    const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                  0, 0, 0x3e, 0x80, 0, 0, 0x3e, 0x80, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    std::FILE* f = std::fopen(huge.c_str(), "wb");
    std::fwrite(head, 1, sizeof head, f);
    std::fclose(f);
  }
  const std::string fifo = DataDir() + "/fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path, reason;
  } cases[] = {
      {huge, "is 16000 x 16000 pixels, outside 1 to 4096 a side"},
      {Write("wide", SDL_PIXELFORMAT_ARGB8888, ImageLoader::kMaxSide + 1, 3), "is 4097 x 3 pixels, outside 1 to 4096 a side"},
      {Write("tall", SDL_PIXELFORMAT_INDEX8, 2, ImageLoader::kMaxSide + 1), "is 2 x 4097 pixels, outside 1 to 4096 a side"},
      {fifo, "is not a regular file"},
      {Write("widest", SDL_PIXELFORMAT_ARGB8888, ImageLoader::kMaxSide, 3), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    SDL_Texture* t = ImageLoader::LoadTexture(rs().sdl(), c.path, error);
    EXPECT_EQ(t != nullptr, c.reason.empty());
    EXPECT_EQ(error, c.reason);
    if (t) SDL_DestroyTexture(t);
  }
}

}  // namespace
}  // namespace velmora::test
