// The editing model: steps taken back and done again give the same level text byte for byte,
// the shape stays one the loader takes, spawn-numbered tiles follow their cells.
#include "game/editor/LevelEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "support/EngineFixture.h"

namespace velmora {
namespace {

// Drives LevelEdit through its public edits and compares the resulting level, mostly as JSON text,
// with what each step should leave. An edit returns whether it changed anything; edits of one kind
// merge into a single step until Seal or MarkSaved closes it, and Undo and Redo walk over those
// steps. The shape tests rest on spawn numbers, which count the existing cells from 1, column by
// column and upwards by row, so a change of column height renumbers the cells after it.
// SpawnNumberAt and CellOf translate between cells and numbers.
class LevelEditTest : public test::EngineTest {};

const Sprite* S(const char* name) { return Assets::GetSprite(name); }

TEST_F(LevelEditTest, UndoAndRedoGiveBackEachStepByteForByte) {
  struct Edit {
    const char* what;
    std::function<bool(LevelEdit&)> apply;
  };
  // The order matters, as later edits build on earlier ones. Column 2 must be 3 high before
  // painting its row 2 takes the top cell off, and requirement 1 and page 0 must be added before
  // they are filled in. The bomb's number is worked out when its edit runs: the columns before it
  // are 6, 6, 2 and 6 high, so cell (4, 0) is number 21.
  const std::vector<Edit> edits = {
      {"wider and lower", [](LevelEdit& e) { return e.SetFieldSize(9, 6); }},
      {"a short column", [](LevelEdit& e) { return e.SetColumnHeight(2, 3); }},
      {"a painted cell", [](LevelEdit& e) { return e.PaintCell(5, 1); }},
      {"the top cell off", [](LevelEdit& e) { return e.PaintCell(2, 2); }},
      {"a tile type", [](LevelEdit& e) { return e.SetTileEnabled(S("gem-purple"), true); }},
      {"a second requirement", [](LevelEdit& e) { return e.AddRequirement(); }},
      {"its type", [](LevelEdit& e) { return e.SetRequirementType(1, S("gem-purple")); }},
      {"its amount", [](LevelEdit& e) { return e.SetRequirementAmount(1, 14); }},
      {"a clock", [](LevelEdit& e) { return e.SetTimeSeconds(75); }},
      {"a bomb", [](LevelEdit& e) { return e.PlaceTile(LevelEdit::SpawnNumberAt(e.level(), 4, 0), S("bomb")); }},
      {"a fixed stone", [](LevelEdit& e) { return e.SetFixed(7, true); }},
      {"a frozen stone", [](LevelEdit& e) { return e.SetFrozen(9, true); }},
      {"two chains", [](LevelEdit& e) { return e.SetChains(12, 2); }},
      {"a behaviour", [](LevelEdit& e) { return e.SetBehaviour("RowShift"); }},
      {"a story page", [](LevelEdit& e) { return e.AddPage(); }},
      {"its text", [](LevelEdit& e) { return e.SetPageText(0, "Collect the purple ones."); }},
      {"its picture", [](LevelEdit& e) { return e.SetPagePicture(0, S("gem-purple")); }},
      {"the diamond chance", [](LevelEdit& e) { return e.SetDiamondChance(65); }},
      {"a name", [](LevelEdit& e) { return e.SetName("Purple Rain"); }},
      {"moves instead", [](LevelEdit& e) { return e.SetClock(LevelEdit::Clock::Moves); }},
      {"a requirement gone", [](LevelEdit& e) { return e.RemoveRequirement(0); }},
      {"taller again", [](LevelEdit& e) { return e.SetFieldSize(9, 8); }},
  };
  LevelEdit edit;
  std::vector<std::string> texts = {edit.level().ToJsonString()};
  for (const Edit& e : edits) {
    ASSERT_TRUE(e.apply(edit)) << e.what;
    // Closes the step, so that each entry of the table is exactly one undo and texts[i] is the
    // state after i edits.
    edit.Seal();
    texts.push_back(edit.level().ToJsonString());
    // An edit that claimed success but changed nothing would make the comparisons below pass for
    // no reason.
    EXPECT_NE(texts.back(), texts[texts.size() - 2]) << e.what;
    EXPECT_EQ(edit.level().ShapeProblem(), "") << e.what;
  }
  // Edit i - 1 led from texts[i - 1] to texts[i], so undoing it must give texts[i - 1].
  for (size_t i = texts.size() - 1; i > 0; --i) {
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(edit.level().ToJsonString(), texts[i - 1]) << "undoing " << edits[i - 1].what;
  }
  // Back at the start nothing is left to undo, and the untouched level counts as saved.
  EXPECT_FALSE(edit.Undo());
  EXPECT_FALSE(edit.Unsaved());
  for (size_t i = 1; i < texts.size(); ++i) {
    ASSERT_TRUE(edit.Redo());
    EXPECT_EQ(edit.level().ToJsonString(), texts[i]) << "redoing " << edits[i - 1].what;
  }
  EXPECT_FALSE(edit.Redo());
}

TEST_F(LevelEditTest, TypingMakesOneStepAndANewStepDropsTheRedo) {
  LevelEdit edit;
  const std::string start = edit.level().ToJsonString();
  // The three names merge into one step; after Seal, "Purple" starts a second. The first undo
  // therefore gives "Pur" and the next one the starting level.
  for (const char* typed : {"P", "Pu", "Pur"}) edit.SetName(typed);
  edit.Seal();
  edit.SetName("Purple");
  ASSERT_TRUE(edit.Undo());
  EXPECT_EQ(edit.level().levelName, "Pur");
  ASSERT_TRUE(edit.Undo());
  EXPECT_EQ(edit.level().ToJsonString(), start);
  // Brings "Pur" back and leaves "Purple" still to be redone, so there is a redo step for the new
  // edit to drop.
  ASSERT_TRUE(edit.Redo());
  edit.SetTimeSeconds(40);
  EXPECT_FALSE(edit.CanRedo());
  EXPECT_FALSE(edit.SetTimeSeconds(40)) << "a change to the same value is no step";
}

TEST_F(LevelEditTest, TheUnsavedMarkFollowsTheSavedStep) {
  LevelEdit edit;
  EXPECT_FALSE(edit.Unsaved());
  edit.SetTimeSeconds(60);
  EXPECT_TRUE(edit.Unsaved());
  edit.MarkSaved();
  EXPECT_FALSE(edit.Unsaved());
  // Typing on after a save starts a new step, so that undo comes back to what was saved.
  edit.SetTimeSeconds(61);
  edit.Undo();
  EXPECT_FALSE(edit.Unsaved());
  // Goes back past the save to the starting level. That one counted as saved at first, but
  // MarkSaved has moved the mark to the 60-second step.
  edit.Undo();
  EXPECT_TRUE(edit.Unsaved());
  edit.Redo();
  EXPECT_FALSE(edit.Unsaved());
  // The saved state dropped with the redo steps: nothing brings the mark back.
  edit.Undo();
  edit.SetName("Other");
  edit.Undo();
  EXPECT_TRUE(edit.Unsaved());
}

TEST_F(LevelEditTest, ShapeEditsKeepTheArraysInStepAndTilesOnTheirCells) {
  LevelEdit edit;
  ASSERT_TRUE(edit.SetFieldSize(5, 4));
  EXPECT_TRUE(edit.level().columnHeights.empty()) << "a full field lists nothing";
  // A bomb on the cell of column 3, row 1, and a frozen stone on column 4, row 0.
  const int bombAt = LevelEdit::SpawnNumberAt(edit.level(), 3, 1);
  EXPECT_EQ(bombAt, 3 * 4 + 2);
  ASSERT_TRUE(edit.PlaceTile(bombAt, S("bomb")));
  ASSERT_TRUE(edit.SetFrozen(LevelEdit::SpawnNumberAt(edit.level(), 4, 0), true));
  // This chain sits on spawn number 4, the top of column 0, so it is among the cells the next edit
  // removes.
  ASSERT_TRUE(edit.SetChains(LevelEdit::SpawnNumberAt(edit.level(), 0, 3), 3));
  // Column 0 loses two cells, among them the chained one: the others move down the count.
  ASSERT_TRUE(edit.SetColumnHeight(0, 2));
  const Level& l = edit.level();
  EXPECT_EQ(l.columnHeights, (std::vector<int>{2, 4, 4, 4, 4}));
  // Entry r counts the columns that reach row r: all five have rows 0 and 1, but column 0 no
  // longer reaches rows 2 and 3.
  EXPECT_EQ(l.rowWidths, (std::vector<int>{5, 5, 4, 4}));
  EXPECT_EQ(l.ShapeProblem(), "");
  EXPECT_TRUE(l.chainedTileIndices.empty());
  ASSERT_EQ(l.positionedTiles.size(), 1u);
  int c = -1, r = -1;
  // Checked by cell, not by number: with two cells gone from column 0 the bomb moves from 14 to 12
  // and the frozen stone from 17 to 15, while both stay where they were on the field.
  ASSERT_TRUE(LevelEdit::CellOf(l, l.positionedTiles[0].index, c, r));
  EXPECT_EQ(c, 3);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(l.frozenTileIndices.size(), 1u);
  ASSERT_TRUE(LevelEdit::CellOf(l, l.frozenTileIndices[0], c, r));
  EXPECT_EQ(c, 4);
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(l.Problems().empty());
  // Painting the column full again gives the empty arrays back.
  ASSERT_TRUE(edit.PaintCell(0, 3));
  EXPECT_TRUE(edit.level().columnHeights.empty());
  EXPECT_TRUE(edit.level().rowWidths.empty());
  // Clicking a column's top cell takes it away; an empty column is allowed.
  ASSERT_TRUE(edit.PaintCell(1, 3));
  EXPECT_EQ(LevelEdit::ColumnHeight(edit.level(), 1), 3);
  ASSERT_TRUE(edit.PaintCell(1, 0));
  EXPECT_EQ(LevelEdit::ColumnHeight(edit.level(), 1), 1);
  ASSERT_TRUE(edit.PaintCell(1, 0));
  EXPECT_EQ(LevelEdit::ColumnHeight(edit.level(), 1), 0);
  EXPECT_EQ(edit.level().ShapeProblem(), "");
  // Shrinking the field keeps a short column short and a full one full.
  ASSERT_TRUE(edit.SetFieldSize(4, 2));
  // The heights were 4, 0, 4, 4, 4. Column 4 is cut off, the empty column stays empty, and the
  // full ones are capped at the new height of 2.
  EXPECT_EQ(edit.level().columnHeights, (std::vector<int>{2, 0, 2, 2}));
  EXPECT_EQ(edit.level().ShapeProblem(), "");
}

TEST_F(LevelEditTest, TheFillOrderMatchesTheLoadersTileCount) {
  Level l;
  l.fieldSize = {4, 3};
  // An uneven field with an empty column in the middle. Its cells number 1 to 3 in column 0, 4 in
  // column 1, and 5 and 6 in column 3.
  l.columnHeights = {3, 1, 0, 2};
  l.rowWidths = {3, 2, 1};
  ASSERT_EQ(l.ShapeProblem(), "");
  std::vector<int> seen;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r)
      if (const int n = LevelEdit::SpawnNumberAt(l, c, r)) {
        // Only real cells get here: SpawnNumberAt gives 0 where the column is too short, which is
        // why numbers start at 1.
        seen.push_back(n);
        int cc = -1, rr = -1;
        ASSERT_TRUE(LevelEdit::CellOf(l, n, cc, rr));
        EXPECT_EQ(cc, c);
        EXPECT_EQ(rr, r);
      }
  ASSERT_EQ(static_cast<int>(seen.size()), l.TileCount());
  // The numbers must run from 1 to TileCount without gap or repeat, in the order the cells are
  // visited.
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<int>(i) + 1);
  int c = 0, r = 0;
  // One past the last number, and the 0 that stands for no cell, must both be refused.
  EXPECT_FALSE(LevelEdit::CellOf(l, l.TileCount() + 1, c, r));
  EXPECT_FALSE(LevelEdit::CellOf(l, 0, c, r));
}

}  // namespace
}  // namespace velmora
