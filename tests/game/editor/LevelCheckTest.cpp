// The level check: seeds played by copies of the game in processes of their own, what it
// makes of them, and the command line that runs it without a window.
#include "game/editor/LevelCheck.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/Assets.h"
#include "game/editor/LevelFile.h"
#include "support/EngineFixture.h"
#include "support/Process.h"

namespace velmora::test {
namespace {

// A level the automatic player wins on every seed in a fraction of a second.
Level EasyLevel() {
  Level l;
  l.levelName = "Easy";
  l.fieldSize = {6, 7};
  l.enabledTiles = {Assets::GetSprite("gem-red"), Assets::GetSprite("gem-blue"), Assets::GetSprite("gem-green")};
  l.requirementList = {{Assets::GetSprite("gem-red"), 10}};
  l.fallingDiamondChancePercent = 0;
  return l;
}

// Far more than five seconds can collect.
Level HopelessLevel() {
  Level l = EasyLevel();
  l.timeSeconds = 5;
  l.requirementList = {{Assets::GetSprite("gem-red"), 400}};
  return l;
}

// Save puts a level file into the fixture's data folder, and Velmora runs the built game on
// arguments that usually name such a file, then hands back its exit code and both output streams.
class LevelCheckTest : public EngineTest {
 protected:
  std::string Save(const std::string& name, const Level& l) {
    const std::string path = DataDir() + "/" + name;
    // EXPECT rather than ASSERT: a fatal assertion needs a function returning void. The path
    // therefore comes back even when the write failed, and the caller goes on with it.
    EXPECT_TRUE(LevelFile::Write(path, l));
    return path;
  }
  ChildProcess::Result Velmora(std::vector<std::string> args) {
    // Each run gets a folder of its own, run0, run1 and so on, so a test that starts the game
    // several times does not mix what the runs leave there.
    const std::string out = DataDir() + "/run" + std::to_string(runs_++);
    std::filesystem::create_directories(out);
    ChildProcess p(std::move(args), out);
    return p.Wait(120);
  }

 private:
  int runs_ = 0;
};

// This build's game, two copies at once.
LevelCheck::Options TwoAtOnce(int seeds) {
  LevelCheck::Options o;
  o.seeds = seeds;
  o.parallel = 2;
  o.program = VELMORA_BINARY;
  return o;
}

// Polls until the check is done, in real time: the copies run beside the test.
void Finish(LevelCheck& check, const std::function<void()>& each = [] {}) {
  // The deadline is fatal only to this function: ASSERT_LT returns from Finish, and the calling
  // test goes on to its own expectations. The callback runs only after a Poll that returned true,
  // so it does not see the finished state.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (check.Poll()) {
    each();
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "the check never finished";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST_F(LevelCheckTest, SeedsRunInProcessesOfTheirOwnAndAKilledOneCostsOnlyItsSeed) {
  LevelCheck check;
  ASSERT_TRUE(check.Start(Save("easy.json", EasyLevel()), TwoAtOnce(4)));
  const int victim = check.PidOf(0);
  // These two checks guard the kill below. A pid of 0 would signal the test's whole process group,
  // a pid of -1 every process it may signal, and its own pid would end the test run.
  ASSERT_GT(victim, 0);
  ASSERT_NE(victim, getpid());
  ASSERT_EQ(::kill(victim, SIGKILL), 0);
  // The victim goes in by hand because the first Poll may already have noticed its death, and the
  // loop would then not see its pid.
  std::set<int> pids{victim};
  size_t mostAtOnce = 0;
  Finish(check, [&] {
    size_t running = 0;
    for (size_t i = 0; i < check.Seeds().size(); ++i)
      if (check.PidOf(i) > 0) {
        ++running;
        pids.insert(check.PidOf(i));
      }
    mostAtOnce = std::max(mostAtOnce, running);
  });
  EXPECT_LE(mostAtOnce, 2u) << "more copies at once than asked for";
  // Three, not four: the pids are only sampled between polls, and the system may give a finished
  // copy's number to a later one.
  EXPECT_GE(pids.size(), 3u) << "the seeds did not each get a process";
  const auto& seeds = check.Seeds();
  ASSERT_EQ(seeds.size(), 4u);
  EXPECT_EQ(seeds[0].outcome, LevelCheck::Seed::Outcome::Failed);
  // Index and seed number differ by one: index 0 holds seed 1.
  EXPECT_EQ(LevelCheck::SeedLine(seeds[0]), "Seed 1: did not finish (killed by signal 9)");
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(seeds[i].outcome, LevelCheck::Seed::Outcome::Won) << LevelCheck::SeedLine(seeds[i]);
    EXPECT_EQ(seeds[i].stars, 3);
  }
  EXPECT_EQ(check.Won(), 3);
  // The failed seed counts as zero stars and stays in the divisor: (0 + 3 + 3 + 3) / 4 = 2.25,
  // shown as 2.2. Leaving it out would give 3.0.
  EXPECT_EQ(check.SummaryLine(), "Check: 3 of 4 seeds won, mean stars 2.2, difficulty medium");
}

// The editor checks the level it holds, unsaved: the copies must find its text written first.
TEST_F(LevelCheckTest, ALevelsTextIsCheckedAsItsFileWouldBe) {
  LevelCheck check;
  // Takes the level's JSON text where Start takes a path; from here on the check is polled in the
  // same way.
  ASSERT_TRUE(check.StartText(LevelFile::Text(EasyLevel()), TwoAtOnce(2)));
  Finish(check);
  EXPECT_EQ(check.Won(), 2) << LevelCheck::SeedLine(check.Seeds()[0]);
}

TEST_F(LevelCheckTest, CancelKillsTheCopiesAndFailsWhatWasLeft) {
  LevelCheck check;
  ASSERT_TRUE(check.Start(Save("easy.json", EasyLevel()), TwoAtOnce(6)));
  // Start itself launches the first copies, so seed 1 has a pid before any Poll.
  const int first = check.PidOf(0);
  ASSERT_GT(first, 0);
  check.Cancel();
  EXPECT_TRUE(check.Finished());
  EXPECT_TRUE(check.Cancelled());
  // Signal 0 sends nothing and only asks whether the pid exists. A dead child that has not been
  // waited for still exists in that sense, so Cancel must reap its copies before it returns, not
  // just kill them.
  EXPECT_NE(::kill(first, 0), 0) << "a cancelled copy is still there";
  // Holds for all six seeds, though at most two had been started: the waiting ones are failed with
  // the same reason.
  for (const auto& s : check.Seeds()) EXPECT_EQ(LevelCheck::SeedLine(s), "Seed " + std::to_string(s.seed) + ": did not finish (cancelled)");
  EXPECT_FALSE(check.Poll());
}

TEST(LevelCheckWords, DifficultyFollowsTheShareWonAndTheirStars) {
  struct Case {
    int won, seeds;
    double stars;
    const char* word;
  };
  // Neighbouring cases fence in the limits. By share, 9 of 10 can be easy, 8 and 5 of 10 are
  // medium, 4 is hard. By stars, 2.5 can be easy, 2.4 is medium, 1.2 is hard. The worse of the two
  // decides: ten wins of ten with 1.2 stars are still hard.
  for (const Case& c : {Case{0, 10, 0, "unwinnable"}, Case{10, 10, 3, "easy"}, Case{9, 10, 2.5, "easy"},
                        Case{10, 10, 2.4, "medium"}, Case{8, 10, 3, "medium"}, Case{5, 10, 3, "medium"},
                        Case{4, 10, 3, "hard"}, Case{10, 10, 1.2, "hard"}, Case{1, 1, 3, "easy"}})
    EXPECT_EQ(LevelCheck::DifficultyFor(c.won, c.seeds, c.stars), c.word) << c.won << " of " << c.seeds << ", " << c.stars;
}

TEST(LevelCheckWords, AResultIsReadOnlyFromItsOwnLine) {
  LevelCheck::Seed s;
  s.seed = 7;
  // The last two arguments are the seconds and the moves left; -1 means the level has no such
  // limit, so the seed line leaves it out.
  ASSERT_TRUE(LevelCheck::ParseResult("[info] noise\n" + LevelCheck::ResultLine(true, 2, 41, -1) + "\n", s));
  EXPECT_EQ(LevelCheck::SeedLine(s), "Seed 7: won, 2 stars, 41 seconds left");
  // The same seed object is filled a second time: the 41 seconds of the first result must be gone,
  // and 0 moves is a real value that is printed.
  ASSERT_TRUE(LevelCheck::ParseResult(LevelCheck::ResultLine(false, 0, -1, 0), s));
  EXPECT_EQ(LevelCheck::SeedLine(s), "Seed 7: lost, 0 moves left");
  // In turn: nothing at all, an unknown outcome, stars that are no number, a line without its
  // prefix, and a line without its stars.
  for (const char* bad : {"", "result: maybe stars=1", "result: won stars=x", "won stars=3", "result: won stars"})
    EXPECT_FALSE(LevelCheck::ParseResult(bad, s)) << bad;
}

TEST_F(LevelCheckTest, TheCommandLinePrintsASeedALineAndExitsByTheWins) {
  auto won = Velmora({"--check-level", Save("easy.json", EasyLevel()), "--seeds", "3"});
  ASSERT_TRUE(won.exited) << won.err;
  // The exit code carries the verdict: 0 here with every seed won, 1 below with none won, 2 for a
  // file or option that is refused.
  EXPECT_EQ(won.code, 0) << won.err;
  // The whole output is compared, so a stray log line on standard output would break the test.
  EXPECT_EQ(won.out,
            "Seed 1: won, 3 stars\nSeed 2: won, 3 stars\nSeed 3: won, 3 stars\n"
            "Check: 3 of 3 seeds won, mean stars 3.0, difficulty easy\n");

  // The count is joined by an equals sign here and stood as a separate argument above; both forms
  // must work.
  auto lost = Velmora({"--check-level", Save("hopeless.json", HopelessLevel()), "--seeds=2"});
  EXPECT_EQ(lost.code, 1) << lost.err;
  EXPECT_EQ(lost.out,
            "Seed 1: lost, 0 seconds left\nSeed 2: lost, 0 seconds left\n"
            "Check: 0 of 2 seeds won, mean stars 0.0, difficulty unwinnable\n");

  Level refused = EasyLevel();
  refused.timeSeconds = -5;
  const std::string bad = DataDir() + "/refused.json";
  // Written past LevelFile::Write, which refuses a level with problems. The temporary stream
  // closes at the end of this statement, so the file is complete before the game starts.
  std::ofstream(bad) << refused.ToJsonString();
  auto no = Velmora({"--check-level", bad});
  EXPECT_EQ(no.code, 2);
  EXPECT_EQ(no.out, "");
  EXPECT_NE(no.err.find("refused.json: member timeSeconds holds -5, below 0"), std::string::npos) << no.err;
}

TEST_F(LevelCheckTest, BadCheckOptionsExitTwoNamingThem) {
  const std::string easy = Save("easy.json", EasyLevel());
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // Each text is only part of the expected message. The last case stops at "the file" and leaves
  // the reason open.
  const Case cases[] = {
      {{"--check-level", easy, "--seeds", "0"}, "option --seeds: needs a whole number from 1 to 100, got '0'"},
      {{"--check-level", easy, "--seeds", "ten"}, "option --seeds: needs a whole number from 1 to 100, got 'ten'"},
      {{"--seeds", "3"}, "option --seeds goes with --check-level"},
      {{"--check-level"}, "option --check-level needs FILE"},
      {{"--play", DataDir() + "/none.json"}, "option --play: " + DataDir() + "/none.json: the file"},
  };
  for (const Case& c : cases) {
    auto r = Velmora(c.args);
    EXPECT_EQ(r.code, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST_F(LevelCheckTest, PlayingALevelFileLeavesTheProfileAsItWas) {
  const std::string data = DataDir() + "/player";
  auto first = Velmora({"--headless", "--level", "0", "--autoplay", "--seed", "1", "--data-dir", data, "--log", data + "/log"});
  ASSERT_EQ(first.code, 0);
  const std::string profile = ChildProcess::ReadFile(data + "/playerdata.bin");
  // Without this, two unreadable or empty profiles would compare equal below and the test would
  // prove nothing.
  ASSERT_FALSE(profile.empty());
  auto prefs = nlohmann::json::parse(ChildProcess::ReadFile(data + "/prefs.json"));
  // One level the player is expected to win and one it is expected to lose, since either ending
  // could touch the profile.
  for (const Level& l : {EasyLevel(), HopelessLevel()}) {
    auto r = Velmora({"--headless", "--play", Save("play.json", l), "--autoplay", "--seed", "2", "--data-dir", data, "--log",
                      data + "/log"});
    // A played level exits 0 even when it is lost, unlike a level check, which reports a loss as
    // 1.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("result: "), std::string::npos);
    EXPECT_EQ(ChildProcess::ReadFile(data + "/playerdata.bin"), profile) << "the profile changed";
    auto after = nlohmann::json::parse(ChildProcess::ReadFile(data + "/prefs.json"));
    // The hand-off key is the one the level scene reads; nothing else may move.
    after.erase("currentlevel");
    auto before = prefs;
    before.erase("currentlevel");
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace velmora::test
