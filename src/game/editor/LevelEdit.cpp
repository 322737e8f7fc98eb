/*
 * Keeps the edited level as a list of whole snapshots and moves pos_ along it to undo and redo.
 * The setters hand their change to Apply, which tries it on a copy and records it only when the
 * level differs. Changes of shape go through Reshape, which rewrites the shape arrays and then
 * moves the listed tiles, turning each old spawn number into a cell with CellOf and the cell into
 * its new number with SpawnNumberAt. Those two must stay exact inverses, or tiles would wander
 * when the shape changes.
 */
#include "game/editor/LevelEdit.h"

#include <algorithm>
#include <map>

#include "engine/Assets.h"
#include "engine/Language.h"

namespace velmora {

namespace {

// Every spawn number the level names, moved by `to` (0: the tile goes).
template <class F>
void Renumber(Level& l, F to) {
  // Order and repeats are kept: a number listed twice in chainedTileIndices stands for two chains.
  auto each = [&](std::vector<int>& list) {
    std::vector<int> out;
    for (int n : list)
      if (const int m = to(n)) out.push_back(m);
    list = std::move(out);
  };
  each(l.fixedTileIndices);
  each(l.frozenTileIndices);
  each(l.chainedTileIndices);
  std::vector<Level::PositionedTile> placed;
  // The condition assigns the new index to the copy and tests it, 0 dropping the tile. The order
  // is kept because the last entry for a number is the one that counts.
  for (Level::PositionedTile p : l.positionedTiles)
    if ((p.index = to(p.index))) placed.push_back(p);
  l.positionedTiles = std::move(placed);
}

// The field becomes `columns` x `rows` with these column heights; the row widths follow, and
// an untouched full field keeps both arrays empty, as a hand-written full level has them.
void Reshape(Level& l, int columns, int rows, std::vector<int> heights) {
  // The old numbers can only be read against the old shape, and l takes the new one before
  // Renumber runs.
  const Level before = l;
  l.fieldSize = {columns, rows};
  const bool full = std::all_of(heights.begin(), heights.end(), [&](int h) { return h == rows; });
  l.columnHeights.clear();
  l.rowWidths.clear();
  if (!full) {
    l.columnHeights = heights;
    // A row is as wide as the number of columns that reach above it: heights 2, 3, 3 in three rows
    // give widths 3, 3, 2.
    for (int r = 0; r < rows; ++r)
      l.rowWidths.push_back(static_cast<int>(std::count_if(heights.begin(), heights.end(), [&](int h) { return h > r; })));
  }
  // In a full 3 x 3 field whose column 0 is cut to 2, tile 4 (column 1, row 0) becomes 3, while
  // tile 3 (column 0, row 2) has lost its cell and goes.
  Renumber(l, [&](int n) {
    int c = 0, r = 0;
    return LevelEdit::CellOf(before, n, c, r) ? LevelEdit::SpawnNumberAt(l, c, r) : 0;
  });
}

std::vector<int> Heights(const Level& l) {
  std::vector<int> h;
  for (int c = 0; c < l.fieldSize.x; ++c) h.push_back(LevelEdit::ColumnHeight(l, c));
  return h;
}

// Puts n in the list or takes out every copy of it. False when the list already was as asked.
bool SetListed(std::vector<int>& list, int n, bool on) {
  const bool has = std::find(list.begin(), list.end(), n) != list.end();
  if (has == on) return false;
  if (on)
    list.push_back(n);
  else
    std::erase(list, n);
  return true;
}

}  // namespace

Level LevelEdit::NewLevel() {
  Level l;
  l.levelName = N_("New level");
  l.timeSeconds = 90;
  l.fieldSize = {7, 7};
  for (const char* gem : {"gem-red", "gem-blue", "gem-green", "gem-yellow"}) l.enabledTiles.push_back(Assets::GetSprite(gem));
  l.requirementList.push_back({Assets::GetSprite("gem-red"), 10});
  return l;
}

LevelEdit::LevelEdit(Level start) { Reset(std::move(start)); }

void LevelEdit::Reset(Level start) {
  // The starting level is itself a state without a name, so states_ is never empty and level()
  // always has something to return.
  states_.clear();
  states_.push_back({std::move(start), "", ""});
  pos_ = 0;
  saved_ = 0;
  mergeOpen_ = false;
}

// Pushing or erasing states can move them in memory, so a reference got from level() must not be
// kept across a call.
bool LevelEdit::Apply(const std::string& name, const std::function<void(Level&)>& change, const std::string& mergeKey) {
  Level next = level();
  change(next);
  if (next == level()) return false;
  states_.resize(pos_ + 1);  // a new step drops what could be done again
  // The saved state was among those just dropped, so no undo or redo can reach it again and the
  // level stays unsaved until MarkSaved.
  if (saved_ && *saved_ > pos_) saved_.reset();
  // Merging replaces the current snapshot, which is refused when that snapshot is the saved one:
  // otherwise the mark would sit on a level that was never saved. Typing two letters into the name
  // gives one step; saving between them gives two.
  const bool merge = mergeOpen_ && !mergeKey.empty() && pos_ > 0 && states_[pos_].mergeKey == mergeKey &&
                     saved_ != pos_;
  if (merge) {
    states_[pos_].level = std::move(next);
  } else {
    states_.push_back({std::move(next), name, mergeKey});
    ++pos_;
    if (states_.size() > maxSteps + 1) {
      // Dropping the oldest state shifts every index down by one, so pos_ and saved_ follow. A
      // saved mark on the dropped state itself is lost.
      states_.erase(states_.begin());
      --pos_;
      if (saved_) saved_ = *saved_ == 0 ? std::nullopt : std::optional<size_t>(*saved_ - 1);
    }
  }
  mergeOpen_ = !mergeKey.empty();
  return true;
}

bool LevelEdit::Undo() {
  // Closed even when there is nothing to undo, so typing afterwards starts a step of its own.
  mergeOpen_ = false;
  if (!CanUndo()) return false;
  --pos_;
  return true;
}

bool LevelEdit::Redo() {
  mergeOpen_ = false;
  if (!CanRedo()) return false;
  ++pos_;
  return true;
}

// ---- the fill order ----

int LevelEdit::ColumnHeight(const Level& l, int c) {
  // A column without an entry in columnHeights is full, which is how a field with empty arrays
  // works.
  if (c < 0 || c >= l.fieldSize.x) return 0;
  return c < static_cast<int>(l.columnHeights.size()) ? l.columnHeights[static_cast<size_t>(c)] : l.fieldSize.y;
}

int LevelEdit::SpawnNumberAt(const Level& l, int c, int r) {
  if (c < 0 || c >= l.fieldSize.x || r < 0 || r >= ColumnHeight(l, c)) return 0;
  int n = 0;
  // Counts all tiles in the columns to the left. With heights 3 and 2, column 1, row 1 has number
  // 3 + 1 + 1 = 5.
  for (int k = 0; k < c; ++k) n += std::max(0, ColumnHeight(l, k));
  return n + r + 1;
}

bool LevelEdit::CellOf(const Level& l, int spawnNumber, int& c, int& r) {
  // Counts from 0 and takes off whole columns until the rest fits: with heights 3 and 2, number 5
  // leaves 4, then 1, which is column 1, row 1. On failure c and r are not written.
  int left = spawnNumber - 1;
  if (left < 0) return false;
  for (int k = 0; k < l.fieldSize.x; ++k) {
    const int h = std::max(0, ColumnHeight(l, k));
    if (left < h) {
      c = k;
      r = left;
      return true;
    }
    left -= h;
  }
  return false;
}

int LevelEdit::Chains(const Level& l, int spawnNumber) {
  return static_cast<int>(std::count(l.chainedTileIndices.begin(), l.chainedTileIndices.end(), spawnNumber));
}

const Sprite* LevelEdit::PlacedTile(const Level& l, int spawnNumber) {
  // The spawner takes the last entry for a number.
  const Sprite* type = nullptr;
  for (const Level::PositionedTile& p : l.positionedTiles)
    if (p.index == spawnNumber) type = p.type;
  return type;
}

// ---- edits ----

bool LevelEdit::SetFieldSize(int columns, int rows) {
  columns = std::clamp(columns, 1, Level::maxFieldColumns);
  rows = std::clamp(rows, 1, Level::maxFieldRows);
  return Apply("field size", [&](Level& l) {
    // Full columns stay full; the others keep what they hold, as far as the field reaches.
    std::vector<int> heights;
    for (int c = 0; c < columns; ++c) {
      // New columns start full. l.fieldSize is still the old size here, since Reshape runs
      // afterwards.
      const int h = c < l.fieldSize.x ? ColumnHeight(l, c) : rows;
      // Going from 7 rows to 9, a column of 7 becomes 9 and one of 5 stays 5; going to 4 rows, the
      // one of 5 is cut to 4.
      heights.push_back(h >= l.fieldSize.y ? rows : std::min(h, rows));
    }
    Reshape(l, columns, rows, std::move(heights));
  });
}

bool LevelEdit::SetColumnHeight(int c, int h) {
  if (c < 0 || c >= level().fieldSize.x) return false;
  h = std::clamp(h, 0, level().fieldSize.y);
  return Apply("field shape", [&](Level& l) {
    std::vector<int> heights = Heights(l);
    heights[static_cast<size_t>(c)] = h;
    Reshape(l, l.fieldSize.x, l.fieldSize.y, std::move(heights));
  });
}

bool LevelEdit::PaintCell(int c, int r) {
  if (r < 0 || r >= level().fieldSize.y) return false;
  // In a column of height 5, row 4 is the top cell and a click makes it 4; row 6 makes it 7, and
  // row 1 cuts it to 2. A column outside the field is refused by SetColumnHeight.
  return SetColumnHeight(c, ColumnHeight(level(), c) == r + 1 ? r : r + 1);
}

bool LevelEdit::SetTileEnabled(const Sprite* type, bool on) {
  if (!type) return false;
  return Apply("tile types", [&](Level& l) {
    auto& e = l.enabledTiles;
    const bool has = std::find(e.begin(), e.end(), type) != e.end();
    if (on && !has) e.push_back(type);
    if (!on) std::erase(e, type);
  });
}

bool LevelEdit::AddRequirement() {
  return Apply("requirement", [](Level& l) {
    // The first drawn type not asked for yet.
    const Sprite* type = l.enabledTiles.empty() ? nullptr : l.enabledTiles.front();
    for (const Sprite* s : l.enabledTiles)
      if (std::none_of(l.requirementList.begin(), l.requirementList.end(), [&](const Level::Part& p) { return p.type == s; })) {
        type = s;
        break;
      }
    l.requirementList.push_back({type, 10});
  });
}

bool LevelEdit::SetRequirementType(size_t i, const Sprite* type) {
  if (i >= level().requirementList.size()) return false;
  return Apply("requirement", [&](Level& l) { l.requirementList[i].type = type; });
}

bool LevelEdit::SetRequirementAmount(size_t i, int amount) {
  if (i >= level().requirementList.size()) return false;
  // The index in the key keeps amounts typed into two different requirements from merging into one
  // step.
  return Apply("requirement", [&](Level& l) { l.requirementList[i].amount = amount; }, "amount" + std::to_string(i));
}

bool LevelEdit::RemoveRequirement(size_t i) {
  if (i >= level().requirementList.size()) return false;
  return Apply("requirement", [&](Level& l) { l.requirementList.erase(l.requirementList.begin() + static_cast<long>(i)); });
}

LevelEdit::Clock LevelEdit::ClockOf(const Level& l) {
  // The script class is asked first, so a move budget counts as the clock even if a time is set.
  if (l.scriptClass == "MoveCount") return Clock::Moves;
  return l.timeSeconds > 0 ? Clock::Seconds : Clock::None;
}

bool LevelEdit::SetClock(Clock clock) {
  return Apply("clock", [&](Level& l) {
    if (clock == Clock::Moves) {
      l.scriptClass = "MoveCount";
      l.timeSeconds = 0;
      return;
    }
    // Only the move budget is cleared; any other behaviour stays when the clock changes.
    if (l.scriptClass == "MoveCount") l.scriptClass.clear();
    if (clock == Clock::None) l.timeSeconds = 0;
    // A time already set is kept, and only a level without one gets 90 seconds.
    if (clock == Clock::Seconds && l.timeSeconds <= 0) l.timeSeconds = 90;
  });
}

bool LevelEdit::SetTimeSeconds(int seconds) {
  return Apply("clock", [&](Level& l) { l.timeSeconds = seconds; }, "seconds");
}

bool LevelEdit::PlaceTile(int n, const Sprite* type) {
  return Apply("placed tile", [&](Level& l) {
    // Clears every entry for the number first, so at most one is left.
    std::erase_if(l.positionedTiles, [&](const Level::PositionedTile& p) { return p.index == n; });
    if (type) l.positionedTiles.push_back({type, n});
  });
}

bool LevelEdit::SetFixed(int n, bool on) {
  return Apply("fixed tile", [&](Level& l) { SetListed(l.fixedTileIndices, n, on); });
}

bool LevelEdit::SetFrozen(int n, bool on) {
  return Apply("frozen tile", [&](Level& l) { SetListed(l.frozenTileIndices, n, on); });
}

bool LevelEdit::SetChains(int n, int chains) {
  chains = std::clamp(chains, 0, Level::maxChains);
  return Apply("chains", [&](Level& l) {
    // Chains are stored as repeats: 2 chains on tile 5 put 5 in the list twice, and 0 leaves none.
    std::erase(l.chainedTileIndices, n);
    for (int k = 0; k < chains; ++k) l.chainedTileIndices.push_back(n);
  });
}

bool LevelEdit::SetBehaviour(const std::string& scriptClass) {
  return Apply("behaviour", [&](Level& l) {
    // The move budget is a behaviour as well: choosing one ends the other.
    l.scriptClass = scriptClass;
  });
}

bool LevelEdit::SetSceneName(const std::string& sceneName) {
  return Apply("scene", [&](Level& l) { l.sceneName = sceneName; });
}

bool LevelEdit::SetName(const std::string& name) {
  return Apply("name", [&](Level& l) { l.levelName = name; }, "name");
}

bool LevelEdit::SetDiamondChance(float percent) {
  return Apply("diamond chance", [&](Level& l) { l.fallingDiamondChancePercent = std::clamp(percent, 0.0f, 100.0f); },
               "diamond");
}

bool LevelEdit::SetDiamondReward(bool on) {
  return Apply("diamond reward", [&](Level& l) { l.diamondReward = on; });
}

bool LevelEdit::SetSelectionModel(SelectionModel model) {
  return Apply("selection", [&](Level& l) { l.selectionModel = model; });
}

bool LevelEdit::AddPage() {
  return Apply("story page", [](Level& l) { l.dialogs.push_back({nullptr, ""}); });
}

bool LevelEdit::SetPageText(size_t i, const std::string& text) {
  if (i >= level().dialogs.size()) return false;
  return Apply("story page", [&](Level& l) { l.dialogs[i].text = text; }, "page" + std::to_string(i));
}

bool LevelEdit::SetPagePicture(size_t i, const Sprite* picture) {
  if (i >= level().dialogs.size()) return false;
  return Apply("story page", [&](Level& l) { l.dialogs[i].character = picture; });
}

bool LevelEdit::RemovePage(size_t i) {
  if (i >= level().dialogs.size()) return false;
  return Apply("story page", [&](Level& l) { l.dialogs.erase(l.dialogs.begin() + static_cast<long>(i)); });
}

}  // namespace velmora
