#pragma once
// The level being edited, with every change kept as a step that can be taken back and done
// again, and a mark for changes not yet saved.
//
// The field's shape is edited by column heights alone; the row widths are worked out from
// them after every change, so the two always describe one field. Placed, fixed, frozen and
// chained tiles are kept by spawn number, which follows the shape: a change of shape moves
// each of them to the new number of the cell it stood on (and drops those whose cell went).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/play/Level.h"

namespace velmora {

class LevelEdit {
 public:
  // A small level that plays as it stands: 7 x 7, four gems, one requirement, a clock.
  static Level NewLevel();

  explicit LevelEdit(Level start = NewLevel());

  const Level& level() const { return states_[pos_].level; }
  // Starts again on another level, with no steps and nothing unsaved.
  void Reset(Level start);

  // One change as one step, named for the undo control. A change that leaves the level as it
  // was is no step and answers false. Consecutive changes with the same non-empty mergeKey
  // (the characters typed into one field) make one step.
  bool Apply(const std::string& name, const std::function<void(Level&)>& change, const std::string& mergeKey = "");
  bool CanUndo() const { return pos_ > 0; }
  bool CanRedo() const { return pos_ + 1 < states_.size(); }
  bool Undo();
  bool Redo();
  // The name of the step that Undo or Redo would take ("" when none).
  std::string UndoName() const { return CanUndo() ? states_[pos_].name : ""; }
  std::string RedoName() const { return CanRedo() ? states_[pos_ + 1].name : ""; }
  // Ends merging: the next typed character starts a step of its own.
  void Seal() { mergeOpen_ = false; }

  bool Unsaved() const { return !saved_ || *saved_ != pos_; }
  void MarkSaved() { saved_ = pos_; }

  // The steps kept; older ones are dropped.
  static constexpr size_t maxSteps = 400;

  // ---- the edits a person makes ----
  bool SetFieldSize(int columns, int rows);
  // Column c holds h tiles (0 to the field's height).
  bool SetColumnHeight(int c, int h);
  // A click on the cell of column c and row r (from the bottom): the column grows to reach
  // it, or, when the cell is the column's top one, loses it.
  bool PaintCell(int c, int r);
  bool SetTileEnabled(const Sprite* type, bool on);
  bool AddRequirement();
  bool SetRequirementType(size_t i, const Sprite* type);
  bool SetRequirementAmount(size_t i, int amount);
  bool RemoveRequirement(size_t i);
  enum class Clock { None, Seconds, Moves };
  static Clock ClockOf(const Level& l);
  bool SetClock(Clock clock);
  bool SetTimeSeconds(int seconds);
  // The tile forced at a spawn number (null: none).
  bool PlaceTile(int spawnNumber, const Sprite* type);
  bool SetFixed(int spawnNumber, bool on);
  bool SetFrozen(int spawnNumber, bool on);
  // 0 to Level::maxChains chains.
  bool SetChains(int spawnNumber, int chains);
  bool SetBehaviour(const std::string& scriptClass);
  bool SetSceneName(const std::string& sceneName);
  bool SetName(const std::string& name);
  bool SetDiamondChance(float percent);
  bool SetDiamondReward(bool on);
  bool SetSelectionModel(SelectionModel model);
  bool AddPage();
  bool SetPageText(size_t i, const std::string& text);
  bool SetPagePicture(size_t i, const Sprite* picture);
  bool RemovePage(size_t i);

  // ---- the field's fill order ----
  // The tiles column c holds in a full field.
  static int ColumnHeight(const Level& l, int c);
  // The spawn number the first fill gives the cell (column by column from column 0, each
  // from the bottom), or 0 when the shape leaves the cell out.
  static int SpawnNumberAt(const Level& l, int c, int r);
  // The cell of a spawn number of the first fill; false when the field has no such tile.
  static bool CellOf(const Level& l, int spawnNumber, int& c, int& r);
  static int Chains(const Level& l, int spawnNumber);
  static const Sprite* PlacedTile(const Level& l, int spawnNumber);

 private:
  struct State {
    Level level;
    std::string name;
    std::string mergeKey;
  };
  std::vector<State> states_;
  size_t pos_ = 0;
  std::optional<size_t> saved_;
  bool mergeOpen_ = false;
};

}  // namespace velmora
