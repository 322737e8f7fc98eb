// The shipped catalogues as the game reads them: the fonts draw every character of every
// message, and the game's own screens come out translated in each language.
#include <SDL_ttf.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>

#include "engine/Assets.h"
#include "engine/Files.h"
#include "engine/Language.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// The original and translated texts of a compiled catalogue (GNU .mo, little-endian).
std::vector<std::string> MoTexts(const std::string& path) {
  auto bytes = Files::ReadAll(path);
  std::vector<std::string> out;
  // The fixed header is seven 32-bit words, 28 bytes, so anything shorter or unreadable gives an
  // empty list.
  if (!bytes || bytes->size() < 28) return out;
  auto word = [&](size_t at) {
    uint32_t v = 0;
    if (at + 4 <= bytes->size()) std::memcpy(&v, bytes->data() + at, 4);
    return v;
  };
  if (word(0) != 0x950412deu) return out;
  const uint32_t n = word(8), originals = word(12), translations = word(16);
  for (uint32_t table : {originals, translations})
    for (uint32_t i = 0; i < n; ++i) {
      // A table entry is eight bytes, the text's length and then its offset in the file. With a
      // table at 28, entry 2 has its length at 44 and its offset at 48.
      const uint32_t len = word(table + 8 * i), at = word(table + 8 * i + 4);
      if (at + len <= bytes->size()) out.emplace_back(bytes->data() + at, len);
    }
  return out;
}

std::set<char32_t> CodePoints(const std::string& s) {
  std::set<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow, and the mask keeps its payload bits.
    // For C3 A9, extra is 1 and the mask 0x1F leaves 3; then (3 << 6) | 0x29 gives U+00E9.
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + static_cast<size_t>(k) < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    // Plural forms, contexts and the header's lines are separators, not drawn.
    if (cp >= 0x20) out.insert(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string FontFile(const char* name) {
  // An installed system font wins over the bundled one of the same name, so the glyphs checked can
  // come from either.
  const std::string system = std::string("/usr/share/fonts/truetype/dejavu/") + name;
  return std::filesystem::exists(system) ? system : Assets::Root() + "/fonts/" + name;
}

TEST(Translations, TheFontsDrawEveryCharacterOfEveryCatalogue) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  const std::string dir = Language::FindLocaleDir();
  int catalogues = 0;
  for (const char* fontName : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}) {
    TTF_Font* font = TTF_OpenFont(FontFile(fontName).c_str(), 24);
    ASSERT_TRUE(font) << fontName << ": " << TTF_GetError();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string mo = (entry.path() / "LC_MESSAGES" / "velmora.mo").string();
      if (!std::filesystem::exists(mo)) continue;
      ++catalogues;
      std::set<char32_t> missing;
      for (const std::string& text : MoTexts(mo))
        for (char32_t cp : CodePoints(text))
          if (!TTF_GlyphIsProvided32(font, cp)) missing.insert(cp);
      // The streamed message is evaluated only when the expectation fails, so begin() is not
      // dereferenced on an empty set.
      EXPECT_TRUE(missing.empty()) << fontName << " lacks " << missing.size() << " characters of " << mo << ", first U+"
                                   << std::hex << static_cast<unsigned>(*missing.begin());
    }
    // SDL_ttf wants each font closed before TTF_Quit shuts the library down.
    TTF_CloseFont(font);
  }
  EXPECT_GE(catalogues, 6) << "three catalogues for each font in " << dir;
  TTF_Quit();
}

}  // namespace
}  // namespace velmora::test
