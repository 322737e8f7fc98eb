// The level hand-off form: round trip, defaults of a sparse object, refused input.
#include "game/play/Level.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

Level FullLevel() {
  const Sprite* red = Assets::RegisterSprite("test-gem-red");
  const Sprite* blue = Assets::RegisterSprite("test-gem-blue");
  const Sprite* face = Assets::RegisterSprite("test-face");
  Level l;
  l.levelName = "Stormy Start";
  l.sceneName = "GamePlayStorm";
  l.timeSeconds = 95;
  l.selectionModel = SelectionModel::Any;
  l.fallingDiamondChancePercent = 37.5f;
  l.diamondReward = true;
  l.removeMatches = true;
  l.scriptClass = "MoveCount";
  l.extraData = "{\"moves\":12}";
  l.fieldSize = {7, 9};
  l.columnHeights = {9, 8, 7};
  l.rowWidths = {7, 6};
  l.positionedObjects = {{{1.5f, -2, 0.25f}, "Obstacles/Rock"}};
  l.dialogs = {{face, "Hello.\nTwo lines."}, {nullptr, "Keeps the picture"}};
  l.successDialogs = {{face, "Well done"}};
  l.failedDialogs = {{nullptr, "Again?"}};
  l.requirementList = {{red, 20}, {blue, 15}};
  l.enabledTiles = {red, blue};
  l.extraTiles = {{blue, 5}};
  l.positionedTiles = {{red, 3}, {blue, 11}};
  l.fixedTileIndices = {4};
  l.chainedTileIndices = {6, 6, 6};
  l.frozenTileIndices = {8, 9};
  l.index = 12;
  return l;
}

TEST(LevelJson, RoundTripGivesBackEveryField) {
  Level l = FullLevel();
  Level back;
  std::string err;
  ASSERT_TRUE(Level::FromJson(l.ToJsonString(), back, &err)) << err;
  EXPECT_TRUE(back == l);
  EXPECT_EQ(back.dialogs[0].text, "Hello.\nTwo lines.");
  EXPECT_EQ(back.dialogs[1].character, nullptr);
  EXPECT_EQ(back.positionedTiles[1].type->name, "test-gem-blue");
  EXPECT_EQ(back.positionedTiles[1].index, 11);
  EXPECT_EQ(back.index, 12);
  EXPECT_EQ(back.chainedTileIndices.size(), 3u);
}

TEST(LevelJson, MembersAreWrittenInFieldOrder) {
  const auto j = FullLevel().ToJson();
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "levelName", "sceneName", "timeSeconds", "selectionModel", "fallingDiamondChancePercent",
                      "diamondReward", "removeMatches", "scriptClass", "extraData", "fieldSize", "columnHeights",
                      "rowWidths", "positionedObjects", "dialogs", "successDialogs", "failedDialogs",
                      "requirementList", "enabledTiles", "extraTiles", "positionedTiles", "fixedTileIndices",
                      "chainedTileIndices", "frozenTileIndices", "index"}));
  EXPECT_EQ(j["selectionModel"], 1) << "enumerations as their integer values";
  EXPECT_EQ(j["positionedTiles"][0].begin().key(), "type");
}

TEST(LevelJson, MissingMembersKeepTheDefaults) {
  Level l;
  ASSERT_TRUE(Level::FromJson(R"({"levelName": "Short", "timeSeconds": 60})", l));
  EXPECT_EQ(l.levelName, "Short");
  EXPECT_EQ(l.timeSeconds, 60);
  EXPECT_FLOAT_EQ(l.fallingDiamondChancePercent, 20);
  EXPECT_EQ(l.index, -1);
  EXPECT_EQ(l.sceneName, "");
  EXPECT_EQ(l.SceneToLoad(), "GamePlay");
  EXPECT_EQ(l.selectionModel, SelectionModel::Neighbours);
  EXPECT_TRUE(l.requirementList.empty());
  // A fresh level each read: earlier content of the target does not leak in.
  Level reused = FullLevel();
  ASSERT_TRUE(Level::FromJson("{}", reused));
  EXPECT_TRUE(reused == Level{});
  Level named;
  named.sceneName = "Tutorial";
  EXPECT_EQ(named.SceneToLoad(), "Tutorial");
}

TEST(LevelJson, RefusedInputAnswersFalseWithAReasonAndLeavesTheTarget) {
  Assets::RegisterSprite("test-gem-red");
  struct Case {
    std::string text, reasonPart;
  };
  const Case cases[] = {
      {"this is not json", "not valid JSON"},
      {"[1, 2]", "not a JSON object"},
      {R"({"enabledTiles": ["test-gem-red", "no-such-sprite"]})", "no-such-sprite"},
      {R"({"requirementList": [{"type": "ghost-tile", "amount": 3}]})", "ghost-tile"},
      {R"({"timeSeconds": "ninety"})", "timeSeconds"},
      {R"({"selectionModel": 5})", "selectionModel"},
      {R"({"fixedTileIndices": [1, "two"]})", "fixedTileIndices"},
      {R"({"fieldSize": 7})", "fieldSize"},
  };
  for (const Case& c : cases) {
    Level target = FullLevel();
    std::string err;
    EXPECT_FALSE(Level::FromJson(c.text, target, &err)) << c.text;
    EXPECT_NE(err.find(c.reasonPart), std::string::npos) << c.text << " -> " << err;
    EXPECT_TRUE(target == FullLevel()) << c.text;
  }
}

}  // namespace
}  // namespace velmora
