// The velmora binary: options, exit codes, log files, and a clean quit that saves.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/AppProcess.h"

namespace velmora::test {
namespace {

TEST_F(AppProcess, HelpAndVersionPrintToStdoutAndExitZero) {
  auto help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* opt : {"--headless", "--frame-rate", "--data-dir", "--log", "--seed", "--frames", "--seconds",
                          "--scene", "--set", "--replay", "--replay-last", "--replay-dir", "--no-replay", "--rewrite",
                          "--help", "--version"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  // A started game logs to stderr as well, so an empty stderr also shows that help ends before any
  // run begins.
  EXPECT_EQ(help.err, "");
  for (const char* opt : {"--version", "-v"}) {
    auto version = Run({opt});
    EXPECT_EQ(version.code, 0) << opt;
    EXPECT_EQ(version.out, std::string("velmora ") + VELMORA_VERSION + "\n") << opt;
  }
}

TEST_F(AppProcess, BadOptionsExitTwoWithOneLineNamingThem) {
  const std::string notAFolder = DataDir() + "/plain-file";
  // A regular file where a folder is needed: nothing can be created below it, whatever the user's
  // permissions. The --data-dir and --log cases use it to force a path that cannot be opened.
  std::ofstream(notAFolder) << "x";
  struct Case {
    std::vector<std::string> args;
    // Text the error must contain. It is the option when the argument's form is wrong, and the
    // setting when --set is well formed but its name or value is refused: "stats_host" without "="
    // names --set, while "no_such_setting=1" names the setting.
    std::string named;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--frames", "ten"}, "--frames"},
      {{"--frames=-3"}, "--frames"},
      {{"--seconds", "soon"}, "--seconds"},
      {{"--seed"}, "--seed"},
      {{"--data-dir"}, "--data-dir"},
      {{"--set", "no_such_setting=1"}, "no_such_setting"},
      {{"--set", "stats_host"}, "--set"},
      {{"--window", "1280"}, "--window"},
      {{"--window", "1280x"}, "--window"},
      {{"--window=640X360"}, "--window"},
      {{"--frame-rate", "9"}, "--frame-rate"},
      {{"--frame-rate=1001"}, "--frame-rate"},
      {{"--frame-rate", "59.94"}, "--frame-rate"},
      {{"--window", "+640x360"}, "--window"},
      {{"--window", "400x300"}, "--window"},
      {{"--window", "99999x720"}, "--window"},
      // Each value is checked as its user would: a host that would change the upload address,
      // an address the opener refuses, a malformed ad key, a platform that is neither. (A short
      // headless run, should one be let through.)
      {{"--headless", "--frames", "1", "--set", "stats_host=stats.example.com:80/x"}, "stats_host"},
      {{"--headless", "--frames", "1", "--set=privacy_host="}, "privacy_host"},
      {{"--headless", "--frames", "1", "--set", "feedback_address=file:///etc/passwd"}, "feedback_address"},
      {{"--headless", "--frames", "1", "--set", "store_address=appstream://com.orbisk.velmora;x"}, "store_address"},
      {{"--headless", "--frames", "1", "--set", "ad_app_key=0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF"}, "ad_app_key"},
      {{"--headless", "--frames", "1", "--set", "ad_platform=of"}, "ad_platform"},
      {{"--headless", "--frames", "1", "--data-dir", DataDir() + "/d", "--scene", "NoSuchScene"}, "NoSuchScene"},
      {{"--headless", "--frames", "1", "--data-dir", notAFolder + "/sub"}, "--data-dir"},
      {{"--headless", "--frames", "1", "--log", notAFolder + "/x.log"}, "--log"},
      // Each value in the form its option takes: finite, whole, no stray value for a flag, no
      // spaces or signs around a number. (A frame limit first, should one be let through.)
      {{"--headless", "--frames", "1", "--seconds", "nan"}, "--seconds"},
      {{"--headless", "--frames", "1", "--seconds", "inf"}, "--seconds"},
      {{"--headless", "--frames", "1", "--seconds", "1e999"}, "--seconds"},
      {{"--headless", "--frames", "1", "--seconds", "0x10"}, "--seconds"},
      {{"--headless", "--frames", " 1"}, "--frames"},
      {{"--headless", "--frames", "1", "--seed", "+5"}, "--seed"},
      {{"--frames", "1", "--headless=0"}, "--headless"},
      {{"--headless", "--frames", "1", "--check-layout=no"}, "--check-layout"},
      {{"--version=2"}, "--version"},
      // What the player typed comes back on one short line.
      {{"--headless", "--frames", "1", "--set", "stats_host=a\nb"}, "stats_host"},
      {{"--headless", "--frames", "1", "--set", "ad_test_vendor=one\ntwo"}, "ad_test_vendor"},
      {{"--headless", "--frames", "1", "--dialog", std::string(100000, 'x')}, "--dialog"},
      {{"--headless", "--frames", "1", "--level", std::string(100000, '7')}, "--level"},
      {{"--headless", "--frames", "1", std::string(100000, 'y')}, "unknown option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    auto r = Run(c.args);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 2);
    // Errors belong on stderr alone, so a script reading stdout gets nothing from a refused start.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err.substr(0, 300);
    // The cases with a newline inside the value depend on this: echoed raw, "a\nb" would spread
    // the message over two lines.
    EXPECT_EQ(Lines(r.err), 1) << r.err.substr(0, 300);
    // Arguments of 100000 characters are among the cases, so the message has to shorten what it
    // quotes to stay below 200 bytes.
    EXPECT_LT(r.err.size(), 200u) << r.err.substr(0, 300);
  }
}

TEST_F(AppProcess, WindowSizeIsReadAsWidthByHeight) {
  const char* argv[] = {"velmora", "--window", "560x760"};
  // Parsing happens in this process, not in a child, so the result can be read straight from
  // App::Options(). An empty optional means there is no exit code and the start goes on; the cast
  // is there because the parameter is a plain char**.
  EXPECT_EQ(App::ParseOptions(3, const_cast<char**>(argv)), std::nullopt);
  EXPECT_EQ(App::Options().windowWidth, 560);
  EXPECT_EQ(App::Options().windowHeight, 760);
}

// "--open" or "--open FILE"; a check over the options as a whole runs once all are read.
TEST_F(AppProcess, AnOptionalValueIsTheNextArgumentUnlessAnOption_AndTheWholeIsCheckedLast) {
  // Static because the callbacks registered below stay with App after this test body returns, and
  // because lambdas without captures can still reach them.
  static std::optional<std::string> opened;
  static bool needsOpen = false;
  // A static initialiser runs once per process, so repeating the test does not register the same
  // options a second time.
  static const bool added = [] {
    App::AddOption({"--test-open", "FILE", "test", [](const std::string& v) { return opened = v, true; }, {}, true});
    App::AddOption({"--test-after-open", "", "test", [](const std::string&) { return needsOpen = true; }});
    // The first function returns the error text, or an empty string when the options fit together.
    // The second clears what an earlier parse left behind.
    App::AddOptionsCheck([] { return needsOpen && !opened ? std::string("option --test-after-open goes with --test-open") : ""; },
                         [] {
                           // Without this reset the last case would still see the file opened by
                           // an earlier one and pass the check, instead of returning 2.
                           opened.reset();
                           needsOpen = false;
                         });
    return true;
  }();
  (void)added;
  struct Case {
    std::vector<std::string> args;
    // No value means --test-open was not given at all; an empty string means it was given without
    // a file.
    std::optional<std::string> opened;
    std::optional<int> code;
  };
  // In the fifth case --test-after-open comes first, when nothing is opened yet, and is still
  // accepted: a check made while reading that option would refuse it. In the fourth, the argument
  // after --test-open is itself an option, so it is not taken as the file.
  const Case cases[] = {
      {{"--test-open"}, "", std::nullopt},
      {{"--test-open", "a.json"}, "a.json", std::nullopt},
      {{"--test-open=b.json"}, "b.json", std::nullopt},
      {{"--test-open", "--test-after-open"}, "", std::nullopt},
      {{"--test-after-open", "--test-open"}, "", std::nullopt},
      {{"--test-after-open"}, std::nullopt, 2},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("velmora")};
    // A modifiable copy, since argv needs char pointers. The pointers lead into these strings, so
    // the vector must stay alive and unchanged until parsing is over.
    std::vector<std::string> args = c.args;
    for (std::string& a : args) argv.push_back(a.data());
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
    EXPECT_EQ(App::ParseOptions(static_cast<int>(argv.size()), argv.data()), c.code);
    EXPECT_EQ(opened, c.opened);
  }
}

TEST_F(AppProcess, GoodSettingsAreAccepted) {
  // An empty stats_host is accepted here, whereas an empty privacy_host is among the refused cases
  // above. The key is 48 lower-case hexadecimal digits, 24 plus 24; the refused one has the same
  // length but capital letters.
  auto r = Run({"--headless", "--frames", "1", "--data-dir", DataDir() + "/d", "--set", "stats_host=stats.example.com",
                "--set", "stats_host=", "--set", "privacy_host=[::1]", "--set", "feedback_address=mailto:team@example.com",
                "--set", "store_address=market://details?id=com.orbisk.velmora",
                "--set", "ad_app_key=" + std::string(24, 'a') + "0123456789abcdef01234567", "--set", "ad_platform=off",
                "--set", "ad_test_vendor=anyone"});
  EXPECT_EQ(r.code, 0) << r.err;
}

// The XDG rules: a relative base folder is ignored, and the one under $HOME is used instead.
TEST_F(AppProcess, RelativeXdgFoldersAreIgnored) {
  const std::string home = DataDir() + "/home";
  // The folder would appear in the working directory, which other test processes may share, so the
  // process id keeps the name unique.
  const std::string relative = "relative-xdg-" + std::to_string(getpid());
  // Built directly rather than through Run, so that this test picks its own HOME and XDG variables
  // instead of those from Env().
  ChildProcess p({"--headless", "--frames", "2"}, DataDir(),
                 {"HOME=" + home, "XDG_DATA_HOME=" + relative + "/data", "XDG_STATE_HOME=" + relative + "/state"});
  auto r = p.Wait(120);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(relative)) << "a folder was made relative to " << std::filesystem::current_path();
  EXPECT_TRUE(std::filesystem::exists(home + "/.local/share/velmora/prefs.json"));
  EXPECT_TRUE(std::filesystem::exists(home + "/.local/state/velmora/velmora.log"));
  // A folder made by mistake would lie outside DataDir(), so it is removed here. The checks above
  // are EXPECT and not ASSERT, so a failure still reaches this line.
  std::filesystem::remove_all(relative);
}

// The language at start: the environment's as gettext reads it, unless one is stored from the
// settings.
TEST_F(AppProcess, TheLanguageComesFromTheEnvironmentOrTheStoredChoice) {
  // Between them the cases fix the order of precedence. LANGUAGE wins when the locale is C.UTF-8
  // but is ignored when it is plain C; empty variables count as unset; LC_MESSAGES goes before
  // LANG; a stored language beats them all, but an empty stored one counts as no choice.
  struct Case {
    std::vector<std::string> env;
    const char* stored;  // the preferences' "language", or null for none
    const char* logged;
  } cases[] = {
      {{"LANGUAGE=fr", "LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"}, nullptr, "texts in fr (from the environment)"},
      {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=es_ES.UTF-8", "LANG=de_DE.UTF-8"}, nullptr, "texts in es (from the environment)"},
      {{"LANGUAGE=de", "LC_ALL=", "LC_MESSAGES=", "LANG=C"}, nullptr, "texts in en (from the environment)"},
      {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8"}, "fr", "texts in fr (chosen in the settings)"},
      {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8"}, "", "texts in de (from the environment)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A run leaves a prefs.json behind, so each case gets its own folder and cannot read the
    // preferences of the one before.
    const std::string dir = DataDir() + "/lang" + std::to_string(++n);
    std::filesystem::create_directories(dir);
    // Entries in the store carry a type tag beside the value, so "fr" is written as {"language":
    // {"t": "s", "v": "fr"}}.
    if (c.stored) std::ofstream(dir + "/prefs.json") << R"({"language": {"t": "s", "v": ")" << c.stored << R"("}})";
    std::vector<std::string> env = Env();
    env.insert(env.end(), c.env.begin(), c.env.end());
    ChildProcess p({"--headless", "--frames", "1", "--data-dir", dir}, DataDir(), env);
    auto r = p.Wait(120);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find(std::string("Language: ") + c.logged), std::string::npos) << c.logged << "\n" << r.err;
  }
}

TEST_F(AppProcess, HeadlessRunWithFrameLimitExitsZeroAndLeavesPreferences) {
  const std::string dir = DataDir() + "/data";
  const std::string log = DataDir() + "/run.log";
  auto r = Run({"--headless", "--frames", "10", "--seed", "3", "--data-dir", dir, "--log", log});
  EXPECT_TRUE(r.exited) << "signal " << r.signal << (r.timedOut ? " (timed out)" : "");
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(std::filesystem::exists(dir + "/prefs.json"));
  // With exceptions turned off, malformed JSON comes back as a discarded value, and the test
  // reports a failure instead of throwing.
  EXPECT_FALSE(nlohmann::json::parse(ChildProcess::ReadFile(dir + "/prefs.json"), nullptr, false).is_discarded());
  std::string logText = ChildProcess::ReadFile(log);
  const std::string banner = std::string("Velmora ") + VELMORA_VERSION + " (headless)";
  EXPECT_NE(logText.find(banner), std::string::npos) << logText;
  EXPECT_NE(r.err.find(banner), std::string::npos) << "the log also goes to stderr";
  EXPECT_FALSE(std::filesystem::exists(DataDir() + "/xdg-state/velmora/velmora.log")) << "--log replaces the default";
  // The last line sums the run up: 10 frames of 1/60 s.
  ASSERT_FALSE(logText.empty());
  // The final newline is cut first, otherwise the search would find it and leave an empty last
  // line. If the log has just one line, rfind gives npos, and npos + 1 wraps to 0, which keeps the
  // whole text.
  std::string last = logText.substr(0, logText.size() - 1);
  last = last.substr(last.rfind('\n') + 1);
  EXPECT_TRUE(last.starts_with("[info] Run: 10 frames, 0.17 game seconds, ")) << last;
  EXPECT_NE(last.find(" wall seconds, real-time factor "), std::string::npos) << last;
  // --frame-rate sets the game time of a headless frame.
  const std::string fast = DataDir() + "/fast.log";
  // 288 frames at 144 per second make 2.00 game seconds; at the default 1/60 s they would make
  // 4.80, so the summary shows which rate was used.
  ASSERT_EQ(Run({"--headless", "--frames", "288", "--frame-rate", "144", "--data-dir", dir, "--log", fast}).code, 0);
  EXPECT_NE(ChildProcess::ReadFile(fast).find("[info] Run: 288 frames, 2.00 game seconds, "), std::string::npos);
}

// A FIFO never gets a writer: a loader that waited for one would hold the start for ever.
TEST_F(AppProcess, DataFilesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
  const std::string dir = DataDir() + "/data";
  std::filesystem::create_directories(dir);
  const char* names[] = {"prefs.json", "playerdata.bin", "ad_consent.json"};
  // The owner may read and write the FIFO, so permissions are no reason to refuse it; its file
  // type is.
  for (const char* n : names) ASSERT_EQ(mkfifo((dir + "/" + n).c_str(), 0600), 0) << n;
  // Long enough for the consent answer, which comes half a second after the start.
  auto r = Run({"--headless", "--frames", "90", "--data-dir", dir}, 60);
  // Checked before the exit code, which says nothing about a run that timed out or was killed.
  ASSERT_TRUE(r.exited) << (r.timedOut ? "still waiting after 60 s" : "killed by a signal");
  EXPECT_EQ(r.code, 0) << r.err;
  for (const char* n : names) {
    // Level, path and reason must all stand on the same line, so that a warning about one file
    // cannot vouch for another. The space after the path makes the file name match to its end.
    bool warned = false;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
      warned |= line.starts_with("[warn] ") && line.find(dir + "/" + n + " ") != std::string::npos &&
                line.find("is not a regular file") != std::string::npos;
    EXPECT_TRUE(warned) << n;
  }
}

TEST_F(AppProcess, StartRemovesTemporaryFilesOfInterruptedSavesOnly) {
  const std::string dir = DataDir() + "/data";
  std::filesystem::create_directories(dir);
  // A process that has ended: its id names the leftovers of a save it never finished.
  pid_t gone = fork();
  // _exit leaves at once, without running the exit handlers or flushing the stdio buffers that the
  // child copied from the test process.
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  // Reaping matters: until it is waited for, an ended child remains a zombie, and its id still
  // looks like a live process.
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(getpid());
  const std::vector<std::string> stale = {".prefs.json." + dead + ".tmp", ".playerdata.bin." + dead + ".tmp"};
  // A writer still running, and names the game never makes.
  const std::vector<std::string> kept = {".prefs.json." + alive + ".tmp", "prefs.json." + dead + ".tmp",
                                         ".notes." + dead + "x.tmp", ".prefs.json.tmp"};
  for (auto& n : stale) std::ofstream(dir + "/" + n) << "half a save";
  // Each of these names misses one condition for removal: the first has a living process id, the
  // second lacks the leading dot, the third has a letter after the id, and the last has no id.
  for (auto& n : kept) std::ofstream(dir + "/" + n) << "keep";
  auto r = Run({"--headless", "--frames", "2", "--data-dir", dir});
  ASSERT_EQ(r.code, 0) << r.err;
  for (auto& n : stale) {
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + n)) << n;
    EXPECT_NE(r.err.find("Removed the temporary file of an interrupted save: " + dir + "/" + n), std::string::npos);
  }
  for (auto& n : kept) EXPECT_TRUE(std::filesystem::exists(dir + "/" + n)) << n;
}

TEST_F(AppProcess, DefaultLogFileIsReplacedEachStartAndDataFolderDefaultsToXdg) {
  // Two runs are needed, since only the second finds a log already there to replace.
  for (int i = 0; i < 2; ++i) {
    auto r = Run({"--headless", "--frames", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  std::string log = ChildProcess::ReadFile(DataDir() + "/xdg-state/velmora/velmora.log");
  const std::string banner = std::string("Velmora ") + VELMORA_VERSION;
  // This has to hold first: in a log without the banner, find and rfind would both give npos and
  // the comparison below would pass.
  ASSERT_NE(log.find(banner), std::string::npos);
  EXPECT_EQ(log.find(banner), log.rfind(banner)) << "one run's lines only";
  EXPECT_TRUE(std::filesystem::exists(DataDir() + "/xdg-data/velmora/prefs.json"));
}

TEST_F(AppProcess, TerminationSignalsQuitCleanlyAndSavePreferences) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    // Separate folders and logs per signal: the second run must not start from the first one's
    // saved store, nor the wait below be satisfied by its log.
    const std::string dir = DataDir() + "/sig" + std::to_string(sig);
    const std::string log = DataDir() + "/sig" + std::to_string(sig) + ".log";
    std::filesystem::create_directories(dir);
    // A compact store: the quit rewrites it in the store's own layout.
    const std::string seeded = R"({"probe":{"t":"i","v":7}})";
    std::ofstream(dir + "/prefs.json") << seeded;
    // No frame limit is given, so the run goes on until the signal ends it.
    ChildProcess p({"--headless", "--data-dir", dir, "--log", log}, DataDir(), Env());
    ASSERT_TRUE(p.Started());
    // Signalling straight after the launch could hit the process before it handles signals, and
    // the default action would then kill it.
    ASSERT_TRUE(ChildProcess::WaitForText(log, "Velmora", 60)) << "the game never started";
    p.Signal(sig);
    auto r = p.Wait(60);
    // A process killed by the signal does not count as exited, so this tells a handled signal from
    // the default action.
    EXPECT_TRUE(r.exited) << "signal " << r.signal << (r.timedOut ? " (timed out)" : "");
    EXPECT_EQ(r.code, 0) << r.err;
    std::string saved = ChildProcess::ReadFile(dir + "/prefs.json");
    EXPECT_NE(saved, seeded) << "the store was not written at quit";
    auto j = nlohmann::json::parse(saved, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << saved;
    // The seeded entry has to survive the rewrite, so the quit saves what was loaded and does not
    // start an empty store.
    EXPECT_EQ(j["probe"]["v"], 7);
    EXPECT_NE(ChildProcess::ReadFile(log).find("Quitting on signal"), std::string::npos);
  }
}

}  // namespace
}  // namespace velmora::test
