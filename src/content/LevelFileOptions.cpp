// Options for level files: --play FILE plays one as the editor's Play does, and --check-level
// FILE [--seeds N] checks without a window whether a level can be won, for content in CI.
#include <charconv>
#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "content/GameOptions.h"
#include "engine/App.h"
#include "game/editor/LevelCheck.h"
#include "game/editor/LevelFile.h"

namespace velmora {

namespace {

// What the command line asked for, kept until RunCheck reads it. An empty file means no check was
// requested; unset seeds means the default count, and stays distinct from a given number so that
// --seeds on its own can be noticed.
struct CheckRequest {
  std::string file;
  std::optional<int> seeds;
};
CheckRequest gCheck;

// The handler does nothing but set this flag, in a type the language lets a signal handler write;
// the loop in RunCheck does the actual stopping.
volatile std::sig_atomic_t gStop = 0;
void OnStop(int) { gStop = 1; }

// Why a level file cannot be played, in the loader's words, or empty.
std::string FileProblem(const std::string& path) {
  if (path.empty()) return "needs a level file";
  LevelFile::Reading r = LevelFile::Read(path);
  if (r.ok) return "";
  // Counts on a failed reading to carry at least one problem. With three, the first is quoted and
  // followed by "(and 2 more)".
  return path + ": " + r.problems.front() +
         (r.problems.size() > 1 ? " (and " + std::to_string(r.problems.size() - 1) + " more)" : "");
}

std::optional<int> ParseSeeds(const std::string& v) {
  int n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > LevelCheck::maxSeeds) return std::nullopt;
  return n;
}

// The exit status is the result for scripts: 0 when at least one seed was won, 1 when none was, 2
// when the file or the check could not start, 130 when it was stopped.
int RunCheck() {
  LevelFile::Reading r = LevelFile::Read(gCheck.file);
  if (!r.ok) {
    // Lists every problem, where FileProblem quotes just the first.
    for (const std::string& p : r.problems) std::cerr << "velmora: " << gCheck.file << ": " << p << "\n";
    return 2;
  }
  LevelCheck check;
  LevelCheck::Options options;
  options.seeds = gCheck.seeds.value_or(LevelCheck::defaultSeeds);
  std::string why;
  if (!check.Start(gCheck.file, options, &why)) {
    std::cerr << "velmora: --check-level: " << why << "\n";
    return 2;
  }
  std::signal(SIGINT, OnStop);
  std::signal(SIGTERM, OnStop);
  // One line a seed, in seed order, each as soon as it and those before it are done.
  size_t printed = 0;
  for (;;) {
    // Polled before printing and tested after it, so seeds that finish in the last round still get
    // their lines.
    const bool more = check.Poll();
    const auto& seeds = check.Seeds();
    // Stops at the first unfinished seed: with 1 and 3 done and 2 running, only 1 is printed, and
    // 3 follows once 2 ends.
    while (printed < seeds.size() && seeds[printed].outcome != LevelCheck::Seed::Outcome::Waiting &&
           seeds[printed].outcome != LevelCheck::Seed::Outcome::Running)
      std::cout << LevelCheck::SeedLine(seeds[printed++]) << std::endl;
    if (!more) break;
    // Looked at only while work remains; a signal that comes with the last result still ends in
    // the summary.
    if (gStop) {
      check.Cancel();
      std::cerr << "velmora: check cancelled\n";
      // The shell's convention for an interrupt, 128 plus signal 2, returned for SIGTERM as well.
      return 130;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::cout << check.SummaryLine() << std::endl;
  return check.Won() > 0 ? 0 : 1;
}

const bool registered = [] {
  App::AddOption({"--play", "FILE",
                  "play the level file FILE as the editor's Play does (no life\n"
                  "                      taken, nothing kept) and quit when it is left",
                  [](const std::string& v) {
                    GameOptions::playFile = v;
                    return true;
                  },
                  FileProblem});
  App::AddOption({"--check-level", "FILE",
                  "let the automatic player play the level file FILE on seeds\n"
                  "                      1 to N (--seeds, default 10) without a window, each in a\n"
                  "                      process of its own, and print how it went",
                  [](const std::string& v) {
                    gCheck.file = v;
                    // The seed count is not read here but in RunCheck, so this handler does not
                    // depend on --seeds having been handled.
                    App::SetCommand(RunCheck);
                    return true;
                  },
                  [](const std::string& v) -> std::string { return v.empty() ? "needs a level file" : ""; }});
  App::AddOption({"--seeds", "N",
                  "with --check-level: how many seeds to play (1 to " + std::to_string(LevelCheck::maxSeeds) + ")",
                  [](const std::string& v) {
                    gCheck.seeds = ParseSeeds(v);
                    return gCheck.seeds.has_value();
                  },
                  [](const std::string& v) -> std::string {
                    // The same parser decides here and in the handler, so the message and the
                    // stored value follow one range.
                    if (ParseSeeds(v)) return "";
                    return "needs a whole number from 1 to " + std::to_string(LevelCheck::maxSeeds) + ", got '" + v + "'";
                  }});
  App::AddOptionsCheck(
      [] {
        if (gCheck.seeds && gCheck.file.empty()) return std::string("option --seeds goes with --check-level");
        return std::string();
      },
      [] {
        // Clears both the request and the play file, so that no value from an earlier parse
        // remains.
        gCheck = {};
        GameOptions::playFile.clear();
      });
  return true;
}();

}  // namespace

}  // namespace velmora
