#pragma once
// Loads a PNG file into a texture of a renderer. Plain 8-bit PNG files (RGB or RGBA, not
// interlaced) are decoded straight into the texture a band of rows at a time, so a large
// picture is never held twice (decoded and uploaded) while it loads; other PNG files go through
// SDL_image. Either way the texture holds the same pixels, in the format SDL would pick.
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace velmora {

namespace ImageLoader {
// Null, with the reason in error, when the file cannot be read or decoded, is not a regular
// file or a PNG image, or is larger than kMaxSide pixels a side (refused from its header,
// before anything is decoded). opaque, if given, says whether every pixel is known to be fully
// opaque (false when unsure).
SDL_Texture* LoadTexture(SDL_Renderer* renderer, const std::string& path, std::string& error,
                         bool* opaque = nullptr);
// Rows decoded per band.
constexpr int kBandRows = 64;
// Twice the widest picture the game ships (a 3360-pixel panorama): 64 MiB at most decoded.
constexpr int kMaxSide = 4096;
}  // namespace ImageLoader

}  // namespace velmora
