// The velmora binary records every run and plays a recording back.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Files.h"
#include "engine/replay/ReplayWriter.h"
#include "support/AppProcess.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using namespace replay;

// Each test starts the real program through Run and judges it by exit code, printed text and the
// files it leaves. The player's data goes to DataDir()/player and the recordings to Folder(), so
// the tests can check one without disturbing the other.
class ReplayRun : public AppProcess {
 protected:
  std::string Folder() const { return DataDir() + "/xdg-state/velmora/replays"; }
  // With the error_code overload a missing folder gives an empty list instead of an exception, so
  // a count of zero needs no case of its own. Sorting makes the order independent of the file
  // system.
  std::vector<std::string> Replays(const std::string& dir) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // A short headless run of the map with the automatic player; answers its replay.
  std::string RecordOne(const std::string& data) {
    // Twelve seconds at 60 frames a second give the 720 frames the playback test looks for, and
    // the fixed seed is the one it expects in the header.
    auto r = Run({"--headless", "--autoplay", "--seconds", "12", "--seed", "5", "--data-dir", data, "--log",
                  DataDir() + "/record.log"});
    EXPECT_EQ(r.code, 0) << r.err;
    auto files = Replays(Folder());
    // ASSERT macros need a void function, so these checks are EXPECT and an empty string tells the
    // caller that nothing was recorded.
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? "" : files.back();
  }
};

TEST_F(ReplayRun, ARunIsRecordedAndPlaysBackToAMatchWithoutTouchingThePlayersFiles) {
  const std::string data = DataDir() + "/player";
  const std::string file = RecordOne(data);
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(file.ends_with(".replay")) << file;
  std::string why;
  auto rec = Read(Files::ReadAll(file).value_or(""), &why);
  ASSERT_TRUE(rec) << why;
  EXPECT_TRUE(rec->header.closed);
  EXPECT_EQ(rec->header.ending, Ending::FrameLimit);
  EXPECT_EQ(rec->header.seed, 5u);
  EXPECT_EQ(rec->header.args, std::vector<std::string>{"--autoplay"}) << "where things go is not the run's play";
  EXPECT_TRUE(rec->files.empty()) << "the run began with an empty data folder";
  // Digests come about once a game second, so a twelve second run clears this lower bound with
  // some room.
  EXPECT_GE(rec->digests.size(), 10u);

  // Bytes and write time are both kept: a playback that saved the same profile again would leave
  // equal bytes but a newer time.
  const auto before = ChildProcess::ReadFile(data + "/playerdata.bin");
  const auto when = fs::last_write_time(data + "/playerdata.bin");
  auto r = Run({"--replay", file, "--headless"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("the replay matches: 720 frames"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(ChildProcess::ReadFile(data + "/playerdata.bin"), before);
  EXPECT_EQ(fs::last_write_time(data + "/playerdata.bin"), when);
  EXPECT_EQ(Replays(Folder()).size(), 1u) << "a playback records nothing";

  // The newest is the one --replay-last plays; --no-replay and --replay-dir change the recording.
  r = Run({"--replay-last", "--headless"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("the replay matches"), std::string::npos) << r.out << r.err;
  r = Run({"--headless", "--frames", "5", "--no-replay", "--data-dir", data});
  EXPECT_EQ(Replays(Folder()).size(), 1u);
  // This folder is new, so the one file in it must come from this run.
  r = Run({"--headless", "--frames", "5", "--replay-dir", DataDir() + "/elsewhere", "--data-dir", data});
  EXPECT_EQ(Replays(DataDir() + "/elsewhere").size(), 1u);
}

TEST_F(ReplayRun, ADifferenceStopsWithExitThreeNamingFramePartAndSecond) {
  const std::string file = RecordOne(DataDir() + "/player");
  std::string why;
  auto rec = Read(Files::ReadAll(file).value_or(""), &why);
  ASSERT_TRUE(rec) << why;
  // As if the profile had come out otherwise at the fifth digest.
  Digest& d = rec->digests[4];
  // Flipping the lowest bit changes the hash whatever its value. As d refers into rec, Encode
  // writes the change into a file that is still well formed, so it shows up as a difference (exit
  // 3), not as an unreadable replay (exit 2).
  d.parts[static_cast<int>(Part::Profile)].hash ^= 1;
  rec->header.version = "0.0.9";
  ASSERT_TRUE(Files::WriteAtomic(DataDir() + "/changed.replay", Encode(*rec)));
  auto r = Run({"--replay", DataDir() + "/changed.replay", "--headless"});
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  char second[32];
  std::snprintf(second, sizeof second, "%.2f", d.gameTime);
  EXPECT_NE(r.err.find("the replay differs at frame " + std::to_string(d.frame) + " (game second " + second +
                       "): profile differs"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("made by Velmora 0.0.9"), std::string::npos) << "another version plays with a warning";

  std::string bytes = Files::ReadAll(file).value_or("");
  // One flipped bit keeps the length but breaks the encoded data, so the run must end with 2
  // before it compares anything.
  bytes[bytes.size() / 2] ^= 0x40;
  ASSERT_TRUE(Files::WriteAtomic(DataDir() + "/damaged.replay", bytes));
  r = Run({"--replay", DataDir() + "/damaged.replay", "--headless"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("cannot play replay"), std::string::npos) << r.err;
  // The undamaged recording is used here, so the refusal can only come from the pair of options.
  r = Run({"--replay", file, "--headless", "--seed", "3"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("option --seed cannot go with --replay"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace velmora::test
