#pragma once
// One rendered text texture, made again only when its text, pixel size, wrap width or font
// change. White glyphs: colour is a tint at draw time. RasterCount() counts every rendering,
// so tests can prove that unchanged text is not rendered again.
#include <cstddef>
#include <string>

namespace velmora {

class RenderSystem;

class TextCache {
 public:
  TextCache() = default;
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;
  ~TextCache();

  // Brings the texture up to date; answers false when there is nothing to draw.
  // wrapWidth 0 means no wrapping; align is how wrapped lines align (0 left, 1 centre,
  // 2 right); outline > 0 renders only the glyphs' outline of that many pixels (shadows, glow).
  bool Update(RenderSystem& rs, const std::string& text, int pixelSize, bool bold, int wrapWidth = 0, int align = 0,
              int outline = 0);
  void* texture() const { return texture_; }  // SDL_Texture*
  int width() const { return width_; }
  int height() const { return height_; }
  // Height of one line at the current pixel size.
  int lineHeight() const { return lineHeight_; }
  // The columns the glyphs take: wrapped text is rendered as wide as its wrap width, whatever
  // its lines need.
  int inkLeft() const { return inkLeft_; }
  int inkWidth() const { return inkWidth_; }

  static long RasterCount();
  // Text textures alive now, and their pixels' bytes (4 a pixel).
  static int LiveTextures();
  static size_t LiveBytes();

 private:
  void Release();
  std::string text_;
  int size_ = 0;
  int wrap_ = 0;
  int align_ = 0;
  int outline_ = 0;
  bool bold_ = false;
  void* texture_ = nullptr;
  unsigned generation_ = 0;  // renderer the texture belongs to
  int width_ = 0, height_ = 0, lineHeight_ = 0;
  int inkLeft_ = 0, inkWidth_ = 0;
};

}  // namespace velmora
