#pragma once
// Authored data: one playable level, one powerup or shop item, one daily reward.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/Math.h"

namespace velmora {

enum class SelectionModel { Neighbours = 0, Any = 1 };

struct Vec2Int {
  int x = 0, y = 0;
  bool operator==(const Vec2Int&) const = default;
};

class Level {
 public:
  struct Part {
    const Sprite* type = nullptr;
    int amount = 0;
    bool operator==(const Part&) const = default;
  };
  struct ExtraTile {
    const Sprite* type = nullptr;
    int probability = 0;
    bool operator==(const ExtraTile&) const = default;
  };
  struct PositionedTile {
    const Sprite* type = nullptr;
    int index = 0;
    bool operator==(const PositionedTile&) const = default;
  };
  struct Dialog {
    const Sprite* character = nullptr;
    std::string text;
    bool operator==(const Dialog&) const = default;
  };
  struct PositionedObject {
    Vec3 position;
    std::string templatePath;  // an object template by path
    bool operator==(const PositionedObject&) const = default;
  };

  std::string levelName;
  std::string sceneName;
  int timeSeconds = 0;
  SelectionModel selectionModel = SelectionModel::Neighbours;
  float fallingDiamondChancePercent = 20;
  bool diamondReward = false;
  bool removeMatches = false;
  std::string scriptClass;
  std::string extraData;
  Vec2Int fieldSize;
  std::vector<int> columnHeights;
  std::vector<int> rowWidths;
  std::vector<PositionedObject> positionedObjects;
  std::vector<Dialog> dialogs;
  std::vector<Dialog> successDialogs;
  std::vector<Dialog> failedDialogs;
  std::vector<Part> requirementList;
  std::vector<const Sprite*> enabledTiles;
  std::vector<ExtraTile> extraTiles;
  std::vector<PositionedTile> positionedTiles;
  std::vector<int> fixedTileIndices;
  std::vector<int> chainedTileIndices;
  std::vector<int> frozenTileIndices;
  int index = -1;

  bool operator==(const Level&) const = default;

  // The scene that plays this level.
  std::string SceneToLoad() const { return sceneName.empty() ? "GamePlay" : sceneName; }

  // The hand-off form: members in field order, sprites and templates by asset name.
  nlohmann::ordered_json ToJson() const;
  std::string ToJsonString() const;
  // Overwrites the defaults with each member present. Answers false with a reason when the
  // text is not JSON, a member has the wrong type, or a sprite name is unknown.
  static bool FromJson(const std::string& text, Level& out, std::string* error = nullptr);
  static bool FromJson(const char* text, Level& out, std::string* error = nullptr) {
    return FromJson(std::string(text ? text : ""), out, error);
  }
  static bool FromJson(const nlohmann::json& j, Level& out, std::string* error = nullptr);
  // Why columnHeights and rowWidths do not describe one field, or empty when they do. Tiles
  // stack from the bottom, so row r must hold exactly the columns that reach above it; a cell
  // left out is then counted once in each array, as the full-field count expects.
  std::string ShapeProblem() const;

  // What a window can show, and so what a level may ask a frame to do.
  static constexpr int maxFieldColumns = 24;
  static constexpr int maxFieldRows = 24;
  static constexpr int maxRequirements = 6;
  static constexpr int maxExtraTiles = 16;
  static constexpr int maxPositionedObjects = 32;
  static constexpr int maxChains = 3;  // the chain pictures a stone has

  // Tiles in a full field: the column heights, H for the columns the array leaves out.
  int TileCount() const;
  // Every reason the level cannot be played as it stands, each naming its member ("member
  // timeSeconds holds -5, below 0"); empty when it can. The one set of rules for the level
  // loader, the level controller's hand-off and anything that edits levels.
  std::vector<std::string> Problems() const;
  // The member of the level's JSON that a problem (of Problems, or a FromJson error) is about:
  // "timeSeconds", "requirementList", "fieldSize"; a shape problem ("column 2 holds ...", "row
  // 0 holds ...") is about "columnHeights" or "rowWidths". Empty when it names no member. An
  // editor shows each message beside its member's control.
  static std::string MemberOf(const std::string& problem);
  // A level data asset by path ("Levels/Level00"); one with a problem is refused, each problem
  // logged with the path and the level's name.
  static bool Load(const std::string& path, Level& out);
};

class Powerup {
 public:
  enum class Currency { Coin = 0, Diamond = 1, Ad = 2 };
  const Sprite* icon = nullptr;
  std::string prefsKey;
  std::string description;
  Currency currency = Currency::Coin;
  int price = 0;
  bool multiPurchase = false;
  float data = 0;

  static bool FromJson(const nlohmann::json& j, Powerup& out, std::string* error = nullptr);
  // "Powerups/Luck" and friends; null when missing or unreadable (logged).
  static const Powerup* Load(const std::string& path);
  // The same shared asset for a writer: shop rows reprice it while the game runs.
  static Powerup* LoadForEdit(const std::string& path);
  // Every Powerup asset under "Powerups", in path order.
  static std::vector<const Powerup*> LoadAll();
};

class Reward {
 public:
  enum class Type { Coin = 0, Diamond = 1 };
  int amount = 0;
  Type type = Type::Coin;
  std::string name;  // the asset's file name ("Day1"); not part of the JSON
  static bool FromJson(const nlohmann::json& j, Reward& out, std::string* error = nullptr);
  // "Rewards/Day1" and friends; null when missing or unreadable (logged).
  static const Reward* Load(const std::string& path);
};

}  // namespace velmora
