#pragma once
// The developer options: --level N plays one level of the chapters and quits when its scene is
// left; --autoplay lets the automatic player play every level scene and answers its dialogs,
// and from the first scene on goes through the map, until --until-won N when given.
#include <optional>
#include <string>

namespace velmora {

struct GameOptions {
  static inline std::optional<int> level;
  // A dialog template to open alone in the "DialogPreview" scene.
  static inline std::string dialog;
  static inline bool autoplay = false;
  // With --autoplay from the first scene: quit on the map once this level (from 0) is won.
  static inline std::optional<int> untilWon;
  // --autoplay=screen: the levels are played by the screen player, from what the window shows.
  static inline bool screenPlay = false;
  // --editor [FILE]: start in the level editor, on FILE or a new level.
  static inline bool editor = false;
  // --play FILE: a level file played through the first scene as the editor's Play plays it,
  // quitting once its scene is left.
  static inline std::string playFile;
  // Seconds of real time a dialog stays up before the automatic player answers it.
  static constexpr float autoAnswerDelay = 1.0f;
};

}  // namespace velmora
