// What the map and the dialog before a level say of a level, read from the chapters' own
// levels: the clock or move budget, the behaviour, the stone's mark, the number.
#include "engine/Language.h"
#include "game/behaviours/MoveCount.h"
#include "game/navigation/LevelBrief.h"
#include "game/play/LevelHandOff.h"
#include "game/profile/ProfileFixture.h"

namespace velmora::test {
namespace {

using LevelBriefTest = ProfileTest;

// Indices count from 0 and titles from 1, so index 4 is "Level 5". An empty clock text marks the
// level played by moves, whose expected text is worked out in the loop.
TEST_F(LevelBriefTest, EachKindOfLevelSaysWhatItIs) {
  struct Case {
    int index;
    const char* title;
    const char* clock;
    bool behaviour;
    LevelBrief::Mark mark;
  } cases[] = {
      {4, "Level 5: Rocky Road", "90 seconds", false, LevelBrief::Mark::None},
      {3, "Level 4: No Hurry", "No clock", false, LevelBrief::Mark::NoClock},
      {42, "Level 43: Every Move Counts", "", false, LevelBrief::Mark::Moves},
      {61, "Level 62: Rain Clouds", "120 seconds", true, LevelBrief::Mark::Behaviour},
      {9, "Level 10: Hanging Stones", "100 seconds", true, LevelBrief::Mark::Behaviour},
      {54, "Level 55: First Storm", "130 seconds", true, LevelBrief::Mark::Behaviour},
      // The tutorial explains itself: no warning, no mark.
      {0, "Level 1: First Steps", "90 seconds", false, LevelBrief::Mark::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Level l;
    ASSERT_TRUE(LevelHandOff::LoadLevel(c.index, l));
    EXPECT_EQ(LevelBrief::Title(l), c.title);
    // The move budget is taken from MoveCount rather than written in the table, so the brief has
    // to agree with the rule used in play, whatever the level's goals are.
    const std::string clock = *c.clock ? c.clock : std::to_string(MoveCount::BudgetFor(l)) + " moves";
    EXPECT_EQ(LevelBrief::Clock(l), clock);
    EXPECT_EQ(!LevelBrief::Behaviour(l).empty(), c.behaviour);
    EXPECT_EQ(LevelBrief::MarkOf(l), c.mark);
  }
}

// The same brief in the player's language, its numbers and plural forms included.
TEST_F(LevelBriefTest, TheBriefReadsInThePlayersLanguage) {
  Level storm;
  // Loaded once, before a language is chosen: the same Level must give each language's texts, so
  // they are looked up when asked for and not fixed at loading.
  ASSERT_TRUE(LevelHandOff::LoadLevel(54, storm));
  struct Case {
    const char* lang;
    const char* title;
    const char* clock;
    const char* behaviour;
  } cases[] = {
      {"de", "Level 55: Erster Sturm", "130 Sekunden", "Ein Sturm: Die Lampen gehen an und aus"},
      {"fr", "Niveau 55\u00a0: Premier orage", "130 secondes", "Un orage\u00a0: les lampes vont et viennent"},
      {"es", "Nivel 55: Primera tormenta", "130 segundos", "Una tormenta: las lámparas van y vienen"},
  };
  for (const Case& c : cases) {
    Language::Choose(c.lang);
    EXPECT_EQ(LevelBrief::Title(storm), c.title);
    EXPECT_EQ(LevelBrief::Clock(storm), c.clock);
    EXPECT_EQ(LevelBrief::Behaviour(storm), c.behaviour);
  }
  // The chosen language is shared by the whole program, so it is put back for the tests that
  // expect English texts.
  Language::Choose("en");
}

TEST_F(LevelBriefTest, TheClockCountsTheSecondsBoughtAndTheMovesFollowTheGoal) {
  // The bought seconds belong to the profile, so a PlayerData has to exist and have started before
  // Instance() is used below.
  GameObject::Create("PlayerData")->AddComponent<PlayerData>();
  Step();
  Level l;
  ASSERT_TRUE(LevelHandOff::LoadLevel(4, l));
  for (int i = 0; i < 3; ++i) {
    // The request is written again before each Reward call. Three rewards of one second turn this
    // level's 90 seconds into 93.
    Prefs::SetString(PlayerData::prefsRewardKey, "shop_1_second");
    PlayerData::Instance()->Reward();
  }
  EXPECT_EQ(LevelBrief::Clock(l), std::to_string(l.timeSeconds + 3) + " seconds") << "as the timer will start";

  ASSERT_TRUE(LevelHandOff::LoadLevel(42, l));
  int asked = 0;
  for (const auto& part : l.requirementList) asked += part.amount;
  // One and a half moves for each tile asked for, in whole numbers: 25 tiles would give 75 / 2 =
  // 37 moves, the half dropped.
  EXPECT_EQ(LevelBrief::Moves(l), asked * 3 / 2);
  EXPECT_EQ(LevelBrief::Clock(l), std::to_string(asked * 3 / 2) + " moves");
}

}  // namespace
}  // namespace velmora::test
