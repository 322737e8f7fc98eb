#include "game/editor/LevelEditor.h"

#include <cctype>

#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/dialogs/ConfirmDialog.h"
#include "game/editor/LevelCheck.h"
#include "game/editor/LevelFile.h"
#include "engine/window/Window.h"
#include "game/play/GameManager.h"
#include "game/play/LevelHandOff.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(LevelEditor);

namespace {
LevelEditor* OpenEditor() {
  GameObject* g = GameObject::Find("CanvasOverlay");
  return g && SceneManager::ActiveScene() == LevelEditor::sceneName ? g->GetComponent<LevelEditor>() : nullptr;
}

// A file dropped on the window opens in the editor: in the one that is open (after its
// question, with unsaved changes), else in a new one.
const bool dropsOpenLevels = [] {
  Window::FileDropped().Subscribe(&LevelEditor::OpenDropped);
  return true;
}();
}  // namespace

void LevelEditor::OpenDropped(const std::string& file) {
  Log::Info("Level editor: a file was dropped: " + file);
  if (LevelEditor* ed = OpenEditor()) {
    ed->Ask(N_("Leave your unsaved changes?"), [ed, file] { ed->Open(file); });
    return;
  }
  // Not in the middle of a level: the level scene keeps the window's input to itself.
  if (GameManager::Instance()) return;
  fileToOpen = file;
  SceneManager::LoadScene(sceneName);
}

std::string LevelEditor::LevelsFolder() { return LevelFile::Folder(); }

std::string LevelEditor::SuggestedPath() const {
  // Letters, digits and dashes: a level's name never makes a path of its own.
  std::string stem;
  for (unsigned char c : edit.level().levelName) {
    if (std::isalnum(c))
      stem += static_cast<char>(std::tolower(c));
    else if (!stem.empty() && stem.back() != '-')
      stem += '-';
  }
  while (!stem.empty() && stem.back() == '-') stem.pop_back();
  if (stem.empty()) stem = "level";
  return LevelsFolder() + "/" + stem.substr(0, 60) + ".json";
}

bool LevelEditor::Did(bool changed) {
  if (changed) Changed.Raise();
  return changed;
}

bool LevelEditor::Undo() {
  if (!edit.Undo()) return false;
  Say(_("Undone"));
  return true;
}

bool LevelEditor::Redo() {
  if (!edit.Redo()) return false;
  Say(_("Redone"));
  return true;
}

void LevelEditor::Say(std::string what) {
  status = std::move(what);
  Changed.Raise();
}

bool LevelEditor::Open(const std::string& file) {
  LevelFile::Reading r = LevelFile::Read(file);
  if (!r.read) {
    // TRANSLATORS: the level editor could not read a file; the first %s is its path, the second why.
    Say(Printf(_("Cannot open %s: %s"), file.c_str(), r.problems.empty() ? "" : r.problems.front().c_str()));
    return false;
  }
  edit.Reset(std::move(r.level));
  path = file;
  // A level the game would refuse still opens, so that it can be mended; it says so.
  Say(r.ok ? Printf(_("Opened %s"), file.c_str())
           : Printf(_("Opened %s, which the game refuses: %s"), file.c_str(), r.problems.front().c_str()));
  Log::Info("Level editor: opened " + file);
  return true;
}

bool LevelEditor::Save(const std::string& file) {
  const std::string target = file.empty() ? SuggestedPath() : file;
  if (Problems().empty())
    if (const auto slash = target.find_last_of('/'); slash != std::string::npos && slash > 0)
      Files::MakeDirs(target.substr(0, slash));
  std::vector<std::string> problems;
  if (!LevelFile::Write(target, edit.level(), &problems)) {
    // TRANSLATORS: the level editor refuses to save; %s is the level loader's reason.
    Say(Printf(_("Not saved: %s"), problems.empty() ? "" : problems.front().c_str()));
    return false;
  }
  path = target;
  edit.MarkSaved();
  edit.Seal();
  Log::Info("Level editor: saved " + target);
  Say(Printf(_("Saved %s"), target.c_str()));
  return true;
}

void LevelEditor::Ask(const std::string& question, std::function<void()> then) {
  ConfirmDialog* q = leaveQuestion.Get();
  if (!edit.Unsaved() || !q) {
    then();
    return;
  }
  if (Text* t = q->question.Get()) t->Localize(question);
  q->Yes.Clear();
  q->No.Clear();
  q->Yes.Subscribe(this, std::move(then));
  q->gameObject()->SetActive(true);
}

void LevelEditor::New() {
  Ask(N_("Leave your unsaved changes?"), [this] {
    edit.Reset(LevelEdit::NewLevel());
    path.clear();
    Say(_("A new level"));
  });
}

void LevelEditor::Leave() {
  Ask(N_("Leave your unsaved changes?"), [] {
    kept_.reset();
    SceneManager::LoadScene(leaveTo);
  });
}

bool LevelEditor::Play() {
  if (const std::vector<std::string> problems = Problems(); !problems.empty()) {
    // TRANSLATORS: the level editor cannot play the level; %s is the level loader's reason.
    Say(Printf(_("Cannot play it: %s"), problems.front().c_str()));
    return false;
  }
  kept_ = std::make_unique<Kept>(Kept{edit, path, status});
  edit.Seal();
  LevelHandOff::Run how;
  how.source = LevelHandOff::Source::Trial;
  how.file = path;
  how.returnScene = sceneName;
  if (LevelHandOff::StartOutside(edit.level(), how).empty()) {
    kept_.reset();
    Say(Printf(_("Cannot play it: %s"), edit.level().SceneToLoad().c_str()));
    return false;
  }
  Log::Info("Level editor: playing \"" + edit.level().levelName + "\"");
  return true;
}

LevelEditor::LevelEditor() = default;
LevelEditor::~LevelEditor() = default;

bool LevelEditor::Check() {
  if (check_ && !check_->Finished()) {
    check_->Cancel();
    Say(_("Check cancelled"));
    return false;
  }
  if (const std::vector<std::string> problems = Problems(); !problems.empty()) {
    // TRANSLATORS: the level editor cannot check the level; %s is the level loader's reason.
    Say(Printf(_("Cannot check it: %s"), problems.front().c_str()));
    return false;
  }
  auto check = std::make_unique<LevelCheck>();
  std::string why;
  if (!check->StartText(LevelFile::Text(edit.level()), {}, &why)) {
    Say(Printf(_("Cannot check it: %s"), why.c_str()));
    return false;
  }
  check_ = std::move(check);
  checkDone_ = -1;
  Log::Info("Level editor: checking \"" + edit.level().levelName + "\"");
  Say(_("Checking: the automatic player plays the level on ten seeds"));
  return true;
}

void LevelEditor::OnDestroy() {
  // The copies of the game go with the editor.
  if (check_ && !check_->Finished()) check_->Cancel();
}

void LevelEditor::Start() {
  const std::string file = std::exchange(fileToOpen, "");
  if (!file.empty()) {
    kept_.reset();
    Open(file);
  } else if (kept_) {
    // Back from playing the level: the edit goes on where it was.
    edit = std::move(kept_->edit);
    path = std::move(kept_->path);
    status = std::move(kept_->status);
    kept_.reset();
    Changed.Raise();
  } else {
    Changed.Raise();
  }
}

void LevelEditor::Update() {
  if (check_ && !check_->Finished()) {
    check_->Poll();
    if (check_->Done() != checkDone_) {
      checkDone_ = check_->Done();
      if (check_->Finished()) {
        Log::Info("Level editor: " + check_->SummaryLine());
        status = check_->Won() == 0 ? std::string(_("No seed won this level: it cannot be won as it stands"))
                                    : check_->SummaryLine();
      }
      Changed.Raise();
    }
  }
  if (ConfirmDialog* q = leaveQuestion.Get(); q && q->gameObject()->ActiveSelf()) return;
  const bool ctrl = Input::GetKey(Key::Control);
  if (ctrl && Input::GetKeyDown(Key::Z)) Input::GetKey(Key::Shift) ? Redo() : Undo();
  if (ctrl && Input::GetKeyDown(Key::Y)) Redo();
  if (ctrl && Input::GetKeyDown(Key::S)) Save(path);
  if (Input::GetKeyDown(Key::Escape)) Leave();
}

}  // namespace velmora
