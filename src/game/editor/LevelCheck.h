#pragma once
// Whether a level can be won: the automatic player plays its file on seeds 1 to N, each seed in
// a headless copy of the game of its own ("--play FILE --autoplay"), as many at once as there
// are cores, while the caller polls. A copy that dies or hangs costs its seed, not the check.
// From the seeds' figures comes a word for the level's difficulty.
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class ChildProcess;

class LevelCheck {
 public:
  static constexpr int defaultSeeds = 10;
  static constexpr int maxSeeds = 100;
  // Game seconds a seed may play: a level with neither a clock nor a move budget that the
  // player cannot win would otherwise play for ever.
  static constexpr int playLimitSeconds = 900;

  struct Seed {
    enum class Outcome { Waiting, Running, Won, Lost, Failed };
    int seed = 0;
    Outcome outcome = Outcome::Waiting;
    int stars = 0;
    int secondsLeft = -1;  // at the end, for a level with a clock
    int movesLeft = -1;    // at the end, for a level with a move budget
    std::string why;       // Failed: how the run ended
  };

  struct Options {
    int seeds = defaultSeeds;
    int parallel = 0;     // 0: the cores this process may use
    std::string program;  // empty: this program
    double wallLimitSeconds = 120;  // a seed still running then is killed
  };

  LevelCheck();
  ~LevelCheck();
  LevelCheck(const LevelCheck&) = delete;
  LevelCheck& operator=(const LevelCheck&) = delete;

  // Starts checking the level in the file (which the copies read: it must stay until the end).
  // False with the reason when nothing can start.
  bool Start(const std::string& levelFile, Options options, std::string* why = nullptr);
  // The same for a level's text, kept in a file of the check's own.
  bool StartText(const std::string& levelText, Options options, std::string* why = nullptr);
  // Takes in what the copies said, reaps the finished ones and starts waiting seeds. Never
  // waits. True while seeds are left.
  bool Poll();
  // Kills every copy; the seeds not done are failed ("cancelled").
  void Cancel();

  const std::vector<Seed>& Seeds() const { return seeds_; }
  int Done() const;
  bool Finished() const { return started_ && Done() == static_cast<int>(seeds_.size()); }
  bool Cancelled() const { return cancelled_; }
  // The process id of the copy playing seeds_[i], or -1 (tests kill one).
  int PidOf(size_t i) const;

  int Won() const;
  // Over every seed, a lost one counting 0.
  double MeanStars() const;
  // "easy", "medium", "hard" or "unwinnable", from the share of seeds won and their stars.
  std::string Difficulty() const;
  static std::string DifficultyFor(int won, int seeds, double meanStarsOfWins);

  // "Seed 3: won, 3 stars, 41 seconds left"; "Seed 4: lost"; "Seed 5: did not finish (…)".
  static std::string SeedLine(const Seed& s);
  // "Check: W of N seeds won, mean stars S, difficulty D".
  std::string SummaryLine() const;

  // The line a "--play" run prints when its level ends, and its reading.
  static std::string ResultLine(bool won, int stars, int secondsLeft, int movesLeft);
  static bool ParseResult(const std::string& output, Seed& into);

 private:
  struct Copy;
  bool Begin(Options options, std::string* why);
  void Launch(size_t i);
  std::string dir_;
  std::string file_;
  Options options_;
  std::vector<Seed> seeds_;
  std::vector<std::unique_ptr<Copy>> copies_;
  bool started_ = false;
  bool cancelled_ = false;
};

}  // namespace velmora
