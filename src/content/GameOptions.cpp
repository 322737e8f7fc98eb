#include "content/GameOptions.h"

#include <charconv>
#include <string>

#include "engine/App.h"
#include "game/dialogs/AutoAnswer.h"

namespace velmora {

namespace {

const bool registered = [] {
  App::AddOption({"--level", "N",
                  "play level N of the chapters (through the first scene) and quit when it is left",
                  [](const std::string& v) {
                    int n = -1;
                    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                    if (ec != std::errc() || end != v.data() + v.size() || n < 0) return false;
                    GameOptions::level = n;
                    return true;
                  }});
  App::AddOption({"--autoplay", "",
                  "let the automatic player play every level scene and answer its dialogs\n"
                  "                      (--autoplay=ads: take the advertisement in the dialogs)",
                  [](const std::string& v) {
                    if (!v.empty() && v != "ads") return false;
                    GameOptions::autoplay = true;
                    AutoAnswer::enabled = true;
                    AutoAnswer::ads = v == "ads";
                    return true;
                  }});
  return true;
}();

}  // namespace

}  // namespace velmora
