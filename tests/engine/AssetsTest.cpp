// Object templates and data assets by path, one or all under a folder.
#include "engine/Assets.h"

#include <fstream>

#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

class AssetsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    oldRoot_ = Assets::Root();
    root_ = DataDir() + "/assets";
    std::filesystem::create_directories(root_ + "/Powerups");
    Write("Powerups/Luck.json", R"({"price": 10})");
    Write("Powerups/Bombs.json", R"({"price": 20})");
    Write("Powerups/Broken.json", "{not json");
    Write("Powerups/readme.txt", "not an asset");
    Assets::SetRoot(root_);
  }
  void TearDown() override {
    Assets::SetRoot(oldRoot_);
    Assets::ClearTemplates();
    EngineTest::TearDown();
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ + "/" + rel) << text; }
  std::string oldRoot_, root_;
};

TEST_F(AssetsTest, DataAssetsByPathAndByFolder) {
  auto luck = Assets::LoadJson("Powerups/Luck");
  ASSERT_TRUE(luck);
  EXPECT_EQ((*luck)["price"], 10);
  LogCapture log;
  EXPECT_FALSE(Assets::LoadJson("Powerups/Missing"));
  EXPECT_TRUE(log.Contains("No data asset Powerups/Missing"));
  auto all = Assets::LoadAllJson("Powerups");
  ASSERT_EQ(all.size(), 2u) << "the broken one is skipped with a warning";
  EXPECT_EQ(all[0].first, "Powerups/Bombs");
  EXPECT_EQ(all[1].first, "Powerups/Luck");
  EXPECT_TRUE(log.Contains("Data asset Powerups/Broken is not valid JSON"));
}

TEST_F(AssetsTest, TemplatesBuildNewObjectsAtAPlacement) {
  Assets::RegisterTemplate("Meteors/Big", [] { return GameObject::Create("Big"); });
  Assets::RegisterTemplate("Meteors/Small", [] { return GameObject::Create("Small"); });
  Assets::RegisterTemplate("Tiles/Stone", [] { return GameObject::Create("Stone"); });
  EXPECT_EQ(Assets::TemplatesUnder("Meteors"), (std::vector<std::string>{"Meteors/Big", "Meteors/Small"}));
  auto* parent = GameObject::Create("Holder");
  parent->transform().SetPosition({1, 0, 0});
  GameObject* a = Assets::Instantiate("Meteors/Big", {3, 4, 0}, Quat::Euler(0, 0, 90), parent);
  GameObject* b = Assets::Instantiate("Meteors/Big");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform().Parent(), &parent->transform());
  EXPECT_NEAR(a->transform().Position().x, 3, 1e-5);
  EXPECT_NEAR(a->transform().LocalPosition().x, 2, 1e-5);
  EXPECT_NEAR(a->transform().EulerAngles().z, 90, 1e-3);
  LogCapture log;
  EXPECT_EQ(Assets::Instantiate("Meteors/Huge"), nullptr);
  EXPECT_TRUE(log.Contains("No object template Meteors/Huge"));
}

TEST_F(AssetsTest, SpritesByFileNameOrRegistration) {
  std::filesystem::create_directories(root_ + "/images");
  Write("images/gem-red.png", "");
  Assets::SetRoot(root_);  // rescan
  const Sprite* red = Assets::GetSprite("gem-red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->name, "gem-red");
  EXPECT_EQ(Assets::GetSprite("gem-red"), red) << "one shared sprite per name";
  EXPECT_EQ(Assets::GetSprite("gem-blue"), nullptr);
  const Sprite* blue = Assets::RegisterSprite("gem-blue");
  EXPECT_EQ(Assets::GetSprite("gem-blue"), blue);
}

}  // namespace
}  // namespace velmora::test
