/*
 * Plays a level on a run of seeds in child processes and turns what they print into one result per
 * seed. Begin checks the options, makes a temporary folder and lists the seeds as waiting; Poll
 * then does the rest, reading ended copies, killing overdue ones and launching waiting seeds, so
 * the caller must go on calling it until it answers false. seeds_ keeps the results, while copies_
 * holds only the processes not yet read, each tied to its seed by index. ResultLine and
 * ParseResult are the two ends of the text that passes from a copy to the checker.
 */
#include "game/editor/LevelCheck.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/os/ChildProcess.h"

namespace velmora {

// One child process and the seed it plays. `seed` is an index into seeds_, not the seed's number:
// index 0 plays seed 1.
struct LevelCheck::Copy {
  ChildProcess process;
  size_t seed = 0;
  std::chrono::steady_clock::time_point started;
  // Set when the kill is sent, so that it is sent once and the reason given later is the time
  // limit, not the signal.
  bool overdue = false;
};

// Defined here because copies_ needs the full Copy, which the header only declares.
LevelCheck::LevelCheck() = default;

LevelCheck::~LevelCheck() {
  copies_.clear();  // kills and reaps what still runs
  // The copies go first, since their data folders and logs lie inside this folder. dir_ is empty
  // when no check began.
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool LevelCheck::Begin(Options options, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  // started_ is not set back anywhere, so one object serves one check, even after that check has
  // finished.
  if (started_) return refuse("a check is under way");
  if (options.seeds < 1 || options.seeds > maxSeeds)
    return refuse("the seeds must be 1 to " + std::to_string(maxSeeds) + ", not " + std::to_string(options.seeds));
  if (options.program.empty()) options.program = ChildProcess::SelfPath();
  if (options.program.empty()) return refuse("the game's own program cannot be found");
  if (options.parallel <= 0) options.parallel = ChildProcess::UsableCores();
  std::error_code ec;
  std::string base = (std::filesystem::temp_directory_path(ec) / "velmora-check-XXXXXX").string();
  // mkdtemp writes the unique name over the six X in place, so it is given the string's own
  // buffer.
  if (ec || !mkdtemp(base.data())) return refuse("no temporary folder for the check");
  dir_ = base;
  options_ = options;
  seeds_.clear();
  for (int s = 1; s <= options.seeds; ++s) {
    seeds_.emplace_back();
    seeds_.back().seed = s;
  }
  started_ = true;
  return true;
}

bool LevelCheck::Start(const std::string& levelFile, Options options, std::string* why) {
  std::error_code ec;
  // An absolute path still names the same file whatever folder a copy runs in.
  file_ = std::filesystem::absolute(levelFile, ec).string();
  if (ec) file_ = levelFile;
  if (!Begin(options, why)) return false;
  Poll();
  return true;
}

bool LevelCheck::StartText(const std::string& levelText, Options options, std::string* why) {
  if (!Begin(options, why)) return false;
  file_ = dir_ + "/level.json";
  if (!Files::WriteAtomic(file_, levelText)) {
    // The folder and the seeds already exist here; Cancel fails the waiting seeds, so a later Poll
    // starts nothing and answers false.
    Cancel();
    if (why) *why = "the level could not be written for the check";
    return false;
  }
  // Only now is there a file for the copies to read.
  Poll();
  return true;
}

void LevelCheck::Launch(size_t i) {
  Seed& s = seeds_[i];
  const std::string data = dir_ + "/seed" + std::to_string(s.seed);
  Files::MakeDirs(data);
  auto copy = std::make_unique<Copy>();
  copy->seed = i;
  copy->started = std::chrono::steady_clock::now();
  // A data folder and log of its own, and no replay: the player's profile, preferences, log and
  // recorded runs stay untouched.
  const std::vector<std::string> args{"--headless", "--play",  file_,         "--autoplay", "--seed",
                                      std::to_string(s.seed), "--data-dir", data, "--log", data + "/log",
                                      "--no-replay", "--seconds", std::to_string(playLimitSeconds)};
  std::string why;
  if (!copy->process.Start(options_.program, args, &why, data + "/stderr")) {
    // A copy that could not start never enters copies_, so it takes up no parallel place and
    // Poll's loop goes on to the next seed.
    s.outcome = Seed::Outcome::Failed;
    s.why = why;
    return;
  }
  s.outcome = Seed::Outcome::Running;
  copies_.push_back(std::move(copy));
}

bool LevelCheck::Poll() {
  if (!started_) return false;
  const auto now = std::chrono::steady_clock::now();
  for (auto it = copies_.begin(); it != copies_.end();) {
    Copy& c = **it;
    const ChildProcess::Status st = c.process.Poll();
    if (st.running) {
      // A killed copy stays in the list until a Poll finds it ended and reads its output like any
      // other.
      if (!c.overdue && std::chrono::duration<double>(now - c.started).count() > options_.wallLimitSeconds) {
        c.overdue = true;
        c.process.Kill();
      }
      ++it;
      continue;
    }
    Seed& s = seeds_[c.seed];
    // The output is asked before the exit status: a copy that printed a full result counts, even
    // if it was then killed or ended with an error.
    if (!ParseResult(c.process.Output(), s)) {
      s.outcome = Seed::Outcome::Failed;
      if (c.overdue)
        s.why = "took longer than " + std::to_string(static_cast<int>(options_.wallLimitSeconds)) + " s";
      else if (st.signal)
        s.why = "killed by signal " + std::to_string(st.signal);
      else if (st.code == 0)
        s.why = "no end within " + std::to_string(playLimitSeconds / 60) + " minutes of play";
      else
        s.why = "ended with code " + std::to_string(st.code) + " before the level did";
      Log::Warning("Level check: seed " + std::to_string(s.seed) + " " + s.why);
    }
    it = copies_.erase(it);
  }
  // Comes after the ended copies are erased, so their places are filled in the same call: with
  // parallel 4 and one copy ended, 3 remain and one waiting seed starts.
  if (!cancelled_)
    for (size_t i = 0; i < seeds_.size() && static_cast<int>(copies_.size()) < options_.parallel; ++i)
      if (seeds_[i].outcome == Seed::Outcome::Waiting) Launch(i);
  return !Finished();
}

void LevelCheck::Cancel() {
  cancelled_ = true;
  copies_.clear();
  for (Seed& s : seeds_)
    if (s.outcome == Seed::Outcome::Waiting || s.outcome == Seed::Outcome::Running) {
      s.outcome = Seed::Outcome::Failed;
      s.why = "cancelled";
    }
}

int LevelCheck::Done() const {
  return static_cast<int>(std::count_if(seeds_.begin(), seeds_.end(), [](const Seed& s) {
    return s.outcome != Seed::Outcome::Waiting && s.outcome != Seed::Outcome::Running;
  }));
}

int LevelCheck::PidOf(size_t i) const {
  for (const auto& c : copies_)
    if (c->seed == i) return c->process.pid();
  return -1;
}

int LevelCheck::Won() const {
  return static_cast<int>(
      std::count_if(seeds_.begin(), seeds_.end(), [](const Seed& s) { return s.outcome == Seed::Outcome::Won; }));
}

double LevelCheck::MeanStars() const {
  if (seeds_.empty()) return 0;
  double sum = 0;
  for (const Seed& s : seeds_)
    if (s.outcome == Seed::Outcome::Won) sum += s.stars;
  return sum / static_cast<double>(seeds_.size());
}

std::string LevelCheck::Difficulty() const {
  const int won = Won();
  // Turns the mean over all seeds back into a sum and shares it among the wins. With 8 of 10 won
  // and 20 stars, MeanStars is 2.0 and ofWins 2.5; the rate of 0.8 then makes the level "medium".
  const double ofWins = won > 0 ? MeanStars() * static_cast<double>(seeds_.size()) / won : 0;
  return DifficultyFor(won, static_cast<int>(seeds_.size()), ofWins);
}

std::string LevelCheck::DifficultyFor(int won, int seeds, double meanStarsOfWins) {
  // Also keeps the division below from a zero divisor.
  if (won <= 0 || seeds <= 0) return "unwinnable";
  const double rate = static_cast<double>(won) / seeds;
  // Stars measure the time left at the win: a level won with one star is won narrowly.
  if (rate < 0.5 || meanStarsOfWins < 1.5) return "hard";
  if (rate < 0.9 || meanStarsOfWins < 2.5) return "medium";
  return "easy";
}

namespace {
std::string Count(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }
}  // namespace

std::string LevelCheck::SeedLine(const Seed& s) {
  std::string line = "Seed " + std::to_string(s.seed) + ": ";
  switch (s.outcome) {
    case Seed::Outcome::Waiting: return line + "waiting";
    case Seed::Outcome::Running: return line + "playing";
    case Seed::Outcome::Failed: return line + "did not finish (" + s.why + ")";
    case Seed::Outcome::Lost: line += "lost"; break;
    case Seed::Outcome::Won: line += "won, " + Count(s.stars, "star", "stars"); break;
  }
  // -1 means the level has no such limit and leaves the part out; 0 is still shown.
  if (s.secondsLeft >= 0) line += ", " + Count(s.secondsLeft, "second", "seconds") + " left";
  if (s.movesLeft >= 0) line += ", " + Count(s.movesLeft, "move", "moves") + " left";
  return line;
}

std::string LevelCheck::SummaryLine() const {
  char stars[32];
  std::snprintf(stars, sizeof stars, "%.1f", MeanStars());
  return "Check: " + std::to_string(Won()) + " of " + std::to_string(seeds_.size()) + " seeds won, mean stars " + stars +
         ", difficulty " + Difficulty();
}

std::string LevelCheck::ResultLine(bool won, int stars, int secondsLeft, int movesLeft) {
  return std::string("result: ") + (won ? "won" : "lost") + " stars=" + std::to_string(stars) +
         " seconds-left=" + std::to_string(secondsLeft) + " moves-left=" + std::to_string(movesLeft);
}

// Reads the first line that starts with "result: " and passes over other output before it. False
// when there is no such line or it is malformed.
bool LevelCheck::ParseResult(const std::string& output, Seed& into) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("result: ")) continue;
    std::istringstream words(line.substr(8));
    std::string outcome;
    words >> outcome;
    if (outcome != "won" && outcome != "lost") return false;
    // Filled in as a copy, so a bad word further along leaves `into` untouched; the seed's number
    // carries over.
    Seed s = into;
    s.outcome = outcome == "won" ? Seed::Outcome::Won : Seed::Outcome::Lost;
    for (std::string w; words >> w;) {
      const auto eq = w.find('=');
      if (eq == std::string::npos) return false;
      int v = 0;
      try {
        v = std::stoi(w.substr(eq + 1));
      } catch (...) {
        return false;
      }
      // An unknown key is ignored, though its value must still have read as a number.
      const std::string key = w.substr(0, eq);
      if (key == "stars") s.stars = std::clamp(v, 0, 3);
      else if (key == "seconds-left") s.secondsLeft = v;
      else if (key == "moves-left") s.movesLeft = v;
    }
    into = s;
    return true;
  }
  return false;
}

}  // namespace velmora
