// The editor scene as the game builds it: a level made with its controls is saved as level
// JSON the game loads; a level the loader refuses is not saved, with the loader's reason;
// damaged files are refused with the reader's message; leaving unsaved work asks first.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/window/Window.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "game/dialogs/ConfirmDialog.h"
#include "game/editor/EditorViews.h"
#include "game/editor/LevelEditor.h"
#include "game/play/LevelHandOff.h"
#include "support/EngineFixture.h"

namespace velmora {
namespace {

// Loads the editor scene before each test. The pointers ed and overlay lead into the loaded scene,
// so they have to be fetched again whenever a test changes scenes, as Open does for itself.
class EditorSceneTest : public test::EngineTest {
 protected:
  LevelEditor* ed = nullptr;
  GameObject* overlay = nullptr;

  void SetUp() override {
    EngineTest::SetUp();
    Open("");
  }
  // The path is handed over in a static member, which must be set before the scene is loaded.
  void Open(const std::string& file) {
    LevelEditor::fileToOpen = file;
    ASSERT_TRUE(SceneManager::LoadSceneImmediate(LevelEditor::sceneName));
    Step(3);
    overlay = GameObject::Find("CanvasOverlay");
    ASSERT_NE(overlay, nullptr);
    ed = overlay->GetComponent<LevelEditor>();
    ASSERT_NE(ed, nullptr);
  }
  // The path starts at the overlay. One that is not found is recorded as a failure and gives null.
  GameObject* At(const std::string& path) {
    Transform* t = overlay->transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
  }
  // A click where the control is drawn, as a person's would be.
  void Click(GameObject* g) {
    ASSERT_NE(g, nullptr);
    // The middle of the drawn rectangle goes through UI::Click, so the position decides what is
    // hit. Press below calls the button itself and needs no position.
    const Rect r = g->GetComponent<UIRect>()->ScreenRect();
    UI::Click({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    Step();
  }
  void Press(const std::string& path) {
    GameObject* g = At(path);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->GetComponent<Button>()->Press()) << path;
    Step();
  }
  // Replaces the field's text: it is emptied character by character, then the new text goes in as
  // one input. Dropping the focus and stepping belong to it, so that a field which applies its
  // text on being left has done so before the caller reads the level.
  void Type(const std::string& path, const std::string& text) {
    InputField* f = At(path)->GetComponent<InputField>();
    UI::Focus(f);
    while (!f->text().empty()) UI::Backspace();
    UI::TextInput(text);
    Step();
    UI::Focus(nullptr);
    Step();
  }
  // The grid is looked up on each call, so it is the one of the current scene. Rows count from the
  // bottom: clicking rows 6 down to 2 leaves a column two cells high.
  GameObject* Cell(int c, int r) { return GameObject::Find("Grid")->GetComponent<FieldGrid>()->Cell(c, r); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Ends in a slash so that the rest of a path can be appended. Callers wrap it in std::string,
// because two character pointers cannot be added.
const char* kSide = "Panes/SidePanel/View/Content/";

TEST_F(EditorSceneTest, ALevelMadeWithTheControlsIsSavedAsLevelJsonTheGameLoads) {
  Press(std::string(kSide) + "Columns/More");
  // Column 0 painted down to two cells, by clicking its top cells.
  for (int r = 6; r >= 2; --r) Click(Cell(0, r));
  EXPECT_EQ(ed->edit.level().columnHeights, (std::vector<int>{2, 7, 7, 7, 7, 7, 7, 7}));
  Press(std::string(kSide) + "AddRequirementRow/AddRequirement");
  // A new level already has one requirement, so the added one has index 1 and its row is called
  // Requirement1.
  ASSERT_EQ(ed->edit.level().requirementList.size(), 2u);
  Type(std::string(kSide) + "RequirementRows/Requirement1/Amount", "12");
  EXPECT_EQ(ed->edit.level().requirementList[1].amount, 12);
  Type(std::string(kSide) + "SecondsRow/SecondsField", "75");
  EXPECT_EQ(ed->edit.level().timeSeconds, 75);
  Press(std::string(kSide) + "PlaceTiles1/bomb");
  Click(Cell(3, 0));
  // Placed tiles are looked up by spawn number and not by cell. The number is worked out from the
  // level, whose first column has just been shortened.
  const int bombAt = LevelEdit::SpawnNumberAt(ed->edit.level(), 3, 0);
  EXPECT_EQ(LevelEdit::PlacedTile(ed->edit.level(), bombAt), Assets::GetSprite("bomb"));
  Press(std::string(kSide) + "AddPageRow/AddPage");
  Type(std::string(kSide) + "PageRows/Page0/Text", "Mind the bomb.");
  EXPECT_EQ(ed->edit.level().dialogs.at(0).text, "Mind the bomb.");
  Type(std::string(kSide) + "Name/NameField", "Bomb Bay");
  EXPECT_TRUE(ed->edit.Unsaved());

  Press("EditorBar/Save");
  // The file is named after the level, in lower case and with a hyphen for the space: Bomb Bay
  // becomes bomb-bay.json.
  const std::string file = LevelEditor::LevelsFolder() + "/bomb-bay.json";
  ASSERT_TRUE(Files::Exists(file)) << ed->status;
  EXPECT_FALSE(ed->edit.Unsaved());
  Level back;
  std::string why;
  // Read back with the game's own loader and compared as a whole level, so that writing and
  // reading are held against each other.
  ASSERT_TRUE(Level::FromJson(Read(file), back, &why)) << why;
  EXPECT_TRUE(back.Problems().empty());
  EXPECT_TRUE(back == ed->edit.level());

  // Ctrl+Z takes the last step back, and the level differs from the file again.
  Input::InjectKeyDown(Key::Control);
  // Control goes down first and both keys stay down through the step, so that they are seen
  // together as a shortcut.
  Input::InjectKeyDown(Key::Z);
  Step();
  Input::InjectKeyUp(Key::Z);
  Input::InjectKeyUp(Key::Control);
  Step();
  // Naming the level was the last edit, so the name is what a single undo takes back.
  EXPECT_NE(ed->edit.level().levelName, "Bomb Bay");
  EXPECT_TRUE(ed->edit.Unsaved());
  // The saved file opens again as the same level.
  Open(file);
  // Compared with the level read from the file, since the undo has changed the editor's own.
  EXPECT_TRUE(ed->edit.level() == back);
  EXPECT_FALSE(ed->edit.Unsaved());
}

// Each case spoils a new level in one way and writes it to disk without the editor's help. The
// expected reason is taken from Level::Problems, so the editor is held to the loader's words
// without their being repeated here.
TEST_F(EditorSceneTest, ALevelTheLoaderRefusesIsNotSavedAndTheEditorSaysWhy) {
  struct Case {
    const char* what;
    // A std::function and not a plain pointer, because some of the cases capture the red sprite.
    std::function<void(Level&)> spoil;
  };
  const Sprite* red = Assets::GetSprite("gem-red");
  const std::vector<Case> cases = {
      {"no columns", [](Level& l) { l.fieldSize.x = 0; }},
      {"too many rows", [](Level& l) { l.fieldSize.y = Level::maxFieldRows + 1; }},
      {"arrays that disagree", [](Level& l) { l.columnHeights = {7, 3}; }},
      {"a negative clock", [](Level& l) { l.timeSeconds = -5; }},
      {"no tile drawn", [](Level& l) { l.enabledTiles.clear(); }},
      {"a tile with no picture", [](Level& l) { l.enabledTiles.push_back(nullptr); }},
      {"too many extra tiles", [red](Level& l) { l.extraTiles.assign(Level::maxExtraTiles + 1, {red, 1}); }},
      {"too many objects", [](Level& l) { l.positionedObjects.assign(Level::maxPositionedObjects + 1, {}); }},
      {"too many requirements", [red](Level& l) { l.requirementList.assign(Level::maxRequirements + 1, {red, 1}); }},
      {"a requirement of nothing", [](Level& l) { l.requirementList[0].type = nullptr; }},
      {"a rock to collect", [](Level& l) { l.requirementList[0].type = Assets::GetSprite("rock"); }},
      {"a type never drawn", [](Level& l) { l.requirementList[0].type = Assets::GetSprite("gem-cyan"); }},
      {"nothing to collect", [](Level& l) { l.requirementList[0].amount = 0; }},
      {"a tile past the field", [red](Level& l) { l.positionedTiles.push_back({red, 50}); }},
      {"a fixed tile at 0", [](Level& l) { l.fixedTileIndices.push_back(0); }},
      {"a frozen tile past the field", [](Level& l) { l.frozenTileIndices.push_back(99); }},
      {"four chains on a stone", [](Level& l) { l.chainedTileIndices.assign(4, 3); }},
  };
  for (const Case& c : cases) {
    Level l = LevelEdit::NewLevel();
    c.spoil(l);
    const std::vector<std::string> problems = l.Problems();
    // Stops the test if a case no longer breaks a rule: problems.front() below needs at least one
    // entry.
    ASSERT_FALSE(problems.empty()) << c.what;
    const std::string file = DataDir() + "/spoilt.json";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is opened.
    std::ofstream(file) << l.ToJsonString();
    Open(file);
    // It opens, so that it can be mended, and says what the game would say.
    EXPECT_NE(ed->status.find(problems.front()), std::string::npos) << c.what << ": " << ed->status;
    const std::string saved = DataDir() + "/saved.json";
    EXPECT_FALSE(ed->Save(saved)) << c.what;
    // A refused save must not leave a file behind. The path is the same for all cases, so one
    // written by mistake would show up in the later ones too.
    EXPECT_FALSE(Files::Exists(saved)) << c.what;
    EXPECT_NE(ed->status.find(problems.front()), std::string::npos) << c.what << ": " << ed->status;
    const std::string shown = GameObject::Find("Problems")->transform().Find("Text")->gameObject()->GetComponent<Text>()->text;
    // The status has to hold just the first problem, while the panel has to list every one.
    for (const std::string& p : problems) EXPECT_NE(shown.find(p), std::string::npos) << c.what << ": " << p;
  }
}

TEST_F(EditorSceneTest, DamagedFilesAreRefusedWithTheReadersMessage) {
  // A mark for the cases below: a refused file must leave the level being edited as it is, so this
  // name has to last through all of them.
  ed->Did(ed->edit.SetName("Kept"));
  struct Case {
    const char* what;
    std::string bytes;
    const char* said;
  };
  // The last case is 2 << 20 = 2097152 blanks. Its expected message is about opening the file and
  // not about its JSON.
  const std::vector<Case> cases = {
      {"not JSON", "{\"levelName\": ", "the level text"},
      {"not an object", "[1, 2]", "not a JSON object"},
      {"a wrong member", "{\"timeSeconds\": \"soon\"}", "member timeSeconds is not a number"},
      {"an unknown picture", "{\"enabledTiles\": [\"no-such-gem\"]}", "unknown sprite 'no-such-gem'"},
      {"far too large", std::string(2 << 20, ' '), "Cannot open"},
  };
  for (const Case& c : cases) {
    const std::string file = DataDir() + "/damaged.json";
    std::ofstream(file) << c.bytes;
    // This is the editor's own Open and not the fixture's, so the scene is not loaded again and
    // the earlier edit can survive.
    EXPECT_FALSE(ed->Open(file)) << c.what;
    EXPECT_NE(ed->status.find(c.said), std::string::npos) << c.what << ": " << ed->status;
    EXPECT_EQ(ed->edit.level().levelName, "Kept") << c.what;
  }
  EXPECT_FALSE(ed->Open(DataDir() + "/missing.json"));
  // A folder in place of a file has to be refused as well.
  EXPECT_FALSE(ed->Open(DataDir()));
}

TEST_F(EditorSceneTest, PlayRunsTheLevelSceneAndComesBackWithTheEditAsItWas) {
  // The order of these two edits counts: the single undo at the end takes back the name and must
  // leave the 44 seconds.
  ed->Did(ed->edit.SetTimeSeconds(44));
  ed->Did(ed->edit.SetName("Round Trip"));
  // Kept as text, because the editor object does not last through the change of scene.
  const std::string before = ed->edit.level().ToJsonString();
  Press(std::string(kSide) + "Try/Play");
  Step(2);
  ASSERT_EQ(SceneManager::ActiveScene(), "GamePlay");
  Input::InjectKeyDown(Key::Escape);
  Step(2);
  Input::InjectKeyUp(Key::Escape);
  Step(2);
  ASSERT_EQ(SceneManager::ActiveScene(), LevelEditor::sceneName);
  // The editor scene has been loaded again, so the earlier pointer must not be used any more.
  ed = GameObject::Find("CanvasOverlay")->GetComponent<LevelEditor>();
  EXPECT_EQ(ed->edit.level().ToJsonString(), before);
  EXPECT_TRUE(ed->edit.Unsaved());
  ASSERT_TRUE(ed->Undo());
  EXPECT_EQ(ed->edit.level().timeSeconds, 44) << "the steps came back too";
  // The hand-off is static, so it is emptied here and not carried into what follows.
  LevelHandOff::run = {};

  // A level the loader refuses is not played.
  ed->Did(ed->edit.SetTimeSeconds(-3));
  EXPECT_FALSE(ed->Play());
  EXPECT_NE(ed->status.find("member timeSeconds holds -3"), std::string::npos) << ed->status;
  // A change of scene may be pending and not yet carried out, so steps are run before the scene is
  // checked.
  Step(2);
  EXPECT_EQ(SceneManager::ActiveScene(), LevelEditor::sceneName);
}

TEST_F(EditorSceneTest, AFileDroppedOnTheWindowOpensInTheEditor) {
  Level l = LevelEdit::NewLevel();
  l.levelName = "Dropped";
  const std::string file = DataDir() + "/dropped.json";
  std::ofstream(file) << l.ToJsonString();
  auto drop = [&] {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    // SDL declares this member as a plain char pointer, hence the cast. The characters belong to
    // the local string, which outlives both drops.
    e.drop.file = const_cast<char*>(file.c_str());
    Window::Dispatch(e);
    Step(2);
  };
  // From the map: the editor opens on it.
  ASSERT_TRUE(SceneManager::LoadSceneImmediate("LevelSelect"));
  Step(2);
  drop();
  ASSERT_EQ(SceneManager::ActiveScene(), LevelEditor::sceneName);
  ed = GameObject::Find("CanvasOverlay")->GetComponent<LevelEditor>();
  EXPECT_EQ(ed->edit.level().levelName, "Dropped");
  EXPECT_EQ(ed->path, file);
  // In the editor with unsaved changes: it asks first, and Yes opens it.
  overlay = ed->gameObject();
  // A level just opened from a file counts as saved, so an edit is needed to bring up the
  // question.
  ed->Did(ed->edit.SetName("Changed"));
  drop();
  ASSERT_TRUE(At("ConfirmDialog")->ActiveSelf());
  // The dropped file must wait for the answer; until then the edited level stays in place.
  EXPECT_EQ(ed->edit.level().levelName, "Changed");
  Press("ConfirmDialog/Panel/Yes");
  EXPECT_EQ(ed->edit.level().levelName, "Dropped");
}

TEST_F(EditorSceneTest, LeavingWithUnsavedChangesAsksFirst) {
  ed->Did(ed->edit.SetTimeSeconds(33));
  Press("EditorBar/Map");
  GameObject* question = At("ConfirmDialog");
  ASSERT_TRUE(question->ActiveSelf());
  EXPECT_EQ(SceneManager::ActiveScene(), LevelEditor::sceneName);
  // No stays.
  Press("ConfirmDialog/Panel/No");
  EXPECT_FALSE(question->ActiveSelf());
  EXPECT_EQ(SceneManager::ActiveScene(), LevelEditor::sceneName);
  EXPECT_EQ(ed->edit.level().timeSeconds, 33);
  // Saved, it leaves without a question.
  ASSERT_TRUE(ed->Save(DataDir() + "/kept.json")) << ed->status;
  Press("EditorBar/Map");
  // Carries out the change of scene that the button asked for, so that one step is enough before
  // the check.
  SceneManager::ProcessPending();
  Step();
  EXPECT_EQ(SceneManager::ActiveScene(), "LevelSelect");
}

}  // namespace
}  // namespace velmora
