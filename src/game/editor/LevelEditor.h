#pragma once
// The level editor scene's controller: the level being edited (LevelEdit), the file it came
// from or goes to, opening and saving with the level loader's own checks, the keyboard's
// shortcuts (Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo, Ctrl+S save, Esc leave) and leaving,
// which asks first while there are unsaved changes. The scene's panels show what it holds
// and redraw on Changed.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "game/editor/LevelEdit.h"

namespace velmora {

class ConfirmDialog;
class LevelCheck;

class LevelEditor : public Component {
 public:
  static constexpr const char* sceneName = "LevelEditor";
  // The file the next editor scene opens (--editor FILE, a file dropped on the window);
  // empty: a new level. Taken by the scene's start.
  static inline std::string fileToOpen;
  // The scene that the editor goes back to.
  static inline std::string leaveTo = "LevelSelect";

  LevelEdit edit;
  // The file of the level; empty until it is opened or saved.
  std::string path;
  // The last thing said to the person (opened, saved, refused and why).
  std::string status;
  // Raised after every change, undo, redo, open and save.
  Event<> Changed;
  // The question asked before unsaved changes are left.
  Ref<ConfirmDialog> leaveQuestion;

  // The folder levels are kept in: levels/ in the data folder.
  static std::string LevelsFolder();
  // Where Save writes when no path is given: the levels folder, the file named after the level.
  std::string SuggestedPath() const;

  // A change through the model; raises Changed when it was one.
  bool Did(bool changed);
  bool Undo();
  bool Redo();
  // Every reason the loader would refuse the level, in its own words.
  std::vector<std::string> Problems() const { return edit.level().Problems(); }
  // Reads a level file; a file the loader refuses leaves the edit as it was, and status says why.
  bool Open(const std::string& file);
  // Writes the level as level JSON (folders made as needed); refused, with the reason in status,
  // while the loader would refuse the level.
  bool Save(const std::string& file);
  // Starts afresh on a new level (asks first when there are unsaved changes).
  void New();
  // Goes back to the map (asks first when there are unsaved changes).
  void Leave();
  // Plays the level in its level scene as the game would, off the player's profile; its end
  // (or Esc) comes back to the editor with the edit as it was, undo steps and all. Refused,
  // with the loader's reason in status, while the loader would refuse the level.
  bool Play();
  // Starts the automatic player on the level's seeds in copies of the game in the background;
  // Update takes in what they say. Refused, with the reason in status, while the loader would
  // refuse the level. A second call while one runs cancels it.
  bool Check();
  // The check running or last run, or null.
  const LevelCheck* check() const { return check_.get(); }

  // A file dropped on the window: opened in the editor.
  static void OpenDropped(const std::string& file);

  LevelEditor();
  ~LevelEditor() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Ask(const std::string& question, std::function<void()> then);
  std::unique_ptr<LevelCheck> check_;
  int checkDone_ = -1;
  // The edit kept across a level played from the editor.
  struct Kept {
    LevelEdit edit;
    std::string path, status;
  };
  static inline std::unique_ptr<Kept> kept_;
  void Say(std::string what);
};

}  // namespace velmora
