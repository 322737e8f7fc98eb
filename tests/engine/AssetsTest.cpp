// Object templates and data assets by path, one or all under a folder.
#include "engine/Assets.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// Gives each test a small asset folder of its own: two valid JSON assets, one that does not parse
// and one file of another type. The root and the templates are static state of Assets, so a test
// that changes them changes them for the tests that follow unless TearDown puts them back.
class AssetsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Read before SetRoot below replaces it; TearDown has no other record of the earlier root.
    oldRoot_ = Assets::Root();
    root_ = DataDir() + "/assets";
    // Must come before the writes: an ofstream does not create folders, and opening a file in a
    // missing one fails without a message.
    std::filesystem::create_directories(root_ + "/Powerups");
    Write("Powerups/Luck.json", R"({"price": 10})");
    Write("Powerups/Bombs.json", R"({"price": 20})");
    Write("Powerups/Broken.json", "{not json");
    Write("Powerups/readme.txt", "not an asset");
    // Set after the files exist, because setting the root is also what scans the folder, as the
    // sprite test relies on.
    Assets::SetRoot(root_);
  }
  void TearDown() override {
    Assets::SetRoot(oldRoot_);
    Assets::ClearTemplates();
    EngineTest::TearDown();
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file, so a load on the next line reads the full text. A file of the same name is overwritten.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ + "/" + rel) << text; }
  std::string oldRoot_, root_;
};

TEST_F(AssetsTest, DataAssetsByPathAndByFolder) {
  // Asset paths are relative to the root and leave out the .json ending.
  auto luck = Assets::LoadJson("Powerups/Luck");
  ASSERT_TRUE(luck);
  EXPECT_EQ((*luck)["price"], 10);
  // Opened before the first failing load, so it holds the warnings of both the missing path and
  // the folder load further down.
  LogCapture log;
  EXPECT_FALSE(Assets::LoadJson("Powerups/Missing"));
  EXPECT_TRUE(log.Contains("No data asset Powerups/Missing"));
  auto all = Assets::LoadAllJson("Powerups");
  ASSERT_EQ(all.size(), 2u) << "the broken one is skipped with a warning";
  // Results come sorted by path, not in the order written: SetUp wrote Luck before Bombs.
  EXPECT_EQ(all[0].first, "Powerups/Bombs");
  EXPECT_EQ(all[1].first, "Powerups/Luck");
  EXPECT_TRUE(log.Contains("Data asset Powerups/Broken is not valid JSON"));
}

TEST_F(AssetsTest, OversizedOrDeeplyNestedAssetsAreRefusedWithAWarning) {
  // The filler alone is as long as the limit, so the JSON around it pushes the file over. The text
  // is otherwise well formed, which leaves size as the reason for refusal.
  Write("Powerups/Huge.json", R"({"price": 1, "description": ")" + std::string(Assets::maxDataAssetBytes, 'x') + "\"}");
  Write("Powerups/Deep.json", R"({"price": 1, "data": )" + std::string(65, '[') + std::string(65, ']') + "}");
  // The outer object is a level too: 63 arrays inside it nest 64 deep, right on the limit, while
  // the 65 above make 66.
  Write("Powerups/DeepEnough.json", R"({"price": 1, "data": )" + std::string(63, '[') + std::string(63, ']') + "}");
  LogCapture log;
  EXPECT_FALSE(Assets::LoadJson("Powerups/Huge"));
  EXPECT_TRUE(log.Contains("Data asset Powerups/Huge is larger than 1048576 bytes"));
  EXPECT_FALSE(Assets::LoadJson("Powerups/Deep"));
  EXPECT_TRUE(log.Contains("Data asset Powerups/Deep is nested deeper than 64 levels"));
  EXPECT_TRUE(Assets::LoadJson("Powerups/DeepEnough"));
}

TEST_F(AssetsTest, TemplatesBuildNewObjectsAtAPlacement) {
  Assets::RegisterTemplate("TestRocks/Big", [] { return GameObject::Create("Big"); });
  Assets::RegisterTemplate("TestRocks/Small", [] { return GameObject::Create("Small"); });
  Assets::RegisterTemplate("Tiles/Stone", [] { return GameObject::Create("Stone"); });
  // Full paths come back in sorted order, and Tiles/Stone stays out because it lies under another
  // folder.
  EXPECT_EQ(Assets::TemplatesUnder("TestRocks"), (std::vector<std::string>{"TestRocks/Big", "TestRocks/Small"}));
  auto* parent = GameObject::Create("Holder");
  parent->transform().SetPosition({1, 0, 0});
  // The placement is in world space even with a parent: with the holder at x 1, a world x of 3
  // must become a local x of 2.
  GameObject* a = Assets::Instantiate("TestRocks/Big", {3, 4, 0}, Quat::Euler(0, 0, 90), parent);
  GameObject* b = Assets::Instantiate("TestRocks/Big");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform().Parent(), &parent->transform());
  EXPECT_NEAR(a->transform().Position().x, 3, 1e-5);
  EXPECT_NEAR(a->transform().LocalPosition().x, 2, 1e-5);
  EXPECT_NEAR(a->transform().EulerAngles().z, 90, 1e-3);
  LogCapture log;
  EXPECT_EQ(Assets::Instantiate("TestRocks/Huge"), nullptr);
  EXPECT_TRUE(log.Contains("No object template TestRocks/Huge"));
}

// Notes each wake-up call with what it could see of its template at that moment.
struct Announcer : Component {
  // One list for all announcers, so it shows the order of calls across objects. Each use clears it
  // first.
  static inline std::vector<std::string> calls;
  void Awake() override { calls.push_back("Awake " + Seen()); }
  void OnEnable() override { calls.push_back("OnEnable " + Seen()); }
  // No expected list below contains this entry, so an object that woke and was then hidden fails
  // its case.
  void OnDisable() override { calls.push_back("OnDisable"); }
  std::string Seen() const {
    Vec3 p = transform().Position();
    return gameObject()->name + " children " + std::to_string(transform().ChildCount()) + " at " +
           std::to_string(static_cast<int>(p.x));
  }
};

TEST_F(AssetsTest, TemplatesWakeOnlyOnceBuiltAndNotWhenBuiltHidden) {
  // Announces itself first, then gets its content: it must wake seeing the content.
  Assets::RegisterTemplate("Dialog", [] {
    GameObject* root = GameObject::Create("Dialog");
    // The root has no child yet. If Awake ran inside this call, the entry would read "children 0"
    // instead of "children 1".
    root->AddComponent<Announcer>();
    GameObject::Create("Panel", root);
    return root;
  });
  Assets::RegisterTemplate("HiddenDialog", [] {
    GameObject* root = GameObject::Create("HiddenDialog");
    root->AddComponent<Announcer>();
    root->SetActive(false);
    return root;
  });
  // A template built by another template's builder and hidden there.
  Assets::RegisterTemplate("Menu", [] {
    GameObject* root = GameObject::Create("Menu");
    // Built while the Menu builder is still running, and hidden before that builder returns, so
    // this dialog must not wake at all.
    GameObject* inner = Assets::InstantiateUnder("Dialog", root);
    inner->SetActive(false);
    // Has no parent, so hiding the inner dialog does not affect it. It is renamed after
    // Instantiate returns, yet the expected entry says Loose: wake-ups wait for the outermost
    // builder to finish.
    Assets::Instantiate("Dialog")->name = "Loose";
    return root;
  });
  auto* inactive = GameObject::Create("Closed");
  inactive->SetActive(false);
  auto* at5 = GameObject::Create("At5");
  at5->transform().SetPosition({5, 0, 0});

  struct Case {
    const char* what;
    std::function<GameObject*()> make;
    std::vector<std::string> calls;
  } cases[] = {
      {"plain", [] { return Assets::Instantiate("Dialog"); }, {"Awake Dialog children 1 at 0", "OnEnable Dialog children 1 at 0"}},
      {"at a placement", [] { return Assets::Instantiate("Dialog", {3, 0, 0}, Quat{}); },
       {"Awake Dialog children 1 at 3", "OnEnable Dialog children 1 at 3"}},
      {"under a parent", [at5] { return Assets::InstantiateUnder("Dialog", at5); },
       {"Awake Dialog children 1 at 5", "OnEnable Dialog children 1 at 5"}},
      {"under an inactive parent", [inactive] { return Assets::InstantiateUnder("Dialog", inactive); }, {}},
      {"hidden by its builder", [] { return Assets::Instantiate("HiddenDialog"); }, {}},
      {"nested and hidden", [] { return Assets::Instantiate("Menu"); },
       {"Awake Loose children 1 at 0", "OnEnable Loose children 1 at 0"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Announcer::calls.clear();
    GameObject* g = c.make();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Announcer::calls, c.calls);
    // The label doubles as data: a case expects a parent exactly when its text contains the word
    // "parent", so a new label must keep to that.
    EXPECT_EQ(g->transform().Parent() == nullptr, std::string(c.what).find("parent") == std::string::npos);
  }
  for (auto* o : GameObject::AllObjects())
    EXPECT_NE(o->name, "Template holder") << "nothing stays behind in the holder";

  // Shown later: one wake-up, as for any object first activated.
  Announcer::calls.clear();
  GameObject* hidden = Assets::Instantiate("HiddenDialog");
  hidden->SetActive(true);
  EXPECT_EQ(Announcer::calls, (std::vector<std::string>{"Awake HiddenDialog children 0 at 0", "OnEnable HiddenDialog children 0 at 0"}));
  // The case table left another HiddenDialog behind, but it is still inactive and Find passes over
  // inactive objects, so the name leads to this one.
  EXPECT_EQ(GameObject::Find("HiddenDialog"), hidden);
}

TEST_F(AssetsTest, SpritesByFileNameOrRegistration) {
  std::filesystem::create_directories(root_ + "/images");
  // An empty file is enough, since the sprite is looked up by its file name without folder or
  // extension.
  Write("images/gem-red.png", "");
  Assets::SetRoot(root_);  // rescan
  const Sprite* red = Assets::GetSprite("gem-red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->name, "gem-red");
  EXPECT_EQ(Assets::GetSprite("gem-red"), red) << "one shared sprite per name";
  EXPECT_EQ(Assets::GetSprite("gem-blue"), nullptr);
  // Registered after a failed lookup of the same name, so a remembered miss would show in the next
  // check.
  const Sprite* blue = Assets::RegisterSprite("gem-blue");
  EXPECT_EQ(Assets::GetSprite("gem-blue"), blue);
}

// What one test registers must not reach the next; what the game's files give stays the same
// object, since materials and levels hold on to it.
TEST_F(AssetsTest, AFreshEngineKeepsOnlyTheGamesOwnTemplatesAndFiles) {
  const std::vector<std::string> gameDialogs = Assets::TemplatesUnder("Dialogs");
  // Back to the root from before SetUp, so that the sprites listed next come from there and not
  // from the fixture's folder.
  Assets::SetRoot(oldRoot_);
  const std::vector<const Sprite*> gameSprites = Assets::AllSprites();
  ASSERT_FALSE(gameSprites.empty());
  Assets::RegisterTemplate("Meteors/Big", [] { return GameObject::Create("Big"); });
  // Replaces a template that already exists, unlike Meteors/Big, so Reset has to bring the earlier
  // builder back and not merely drop names. If there were no dialogs, at(0) would throw and fail
  // the test.
  Assets::RegisterTemplate(gameDialogs.at(0), [] { return GameObject::Create("Replaced"); });
  Assets::RegisterSprite("test-only-sprite");
  Assets::RegisterClip("test-only-clip");
  // Moves the root away again so that Reset has something to restore.
  Assets::SetRoot(root_);

  Assets::Reset();
  EXPECT_EQ(Assets::Root(), oldRoot_);
  EXPECT_FALSE(Assets::HasTemplate("Meteors/Big"));
  EXPECT_EQ(Assets::TemplatesUnder("Dialogs"), gameDialogs);
  GameObject* dialog = Assets::Instantiate(gameDialogs.at(0));
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->name, "Replaced");
  EXPECT_EQ(Assets::GetSprite("test-only-sprite"), nullptr);
  EXPECT_EQ(Assets::GetClip("test-only-clip"), nullptr);
  // Compares pointers, so sprites rebuilt under the same names would fail here.
  EXPECT_EQ(Assets::AllSprites(), gameSprites);
}

}  // namespace
}  // namespace velmora::test
