/*
 * Checks how recordings are pruned, found and given a copy of the data folder, and how window
 * events survive being turned into records. The folder tests work on real files in a temporary
 * folder, with write times set by hand so that age does not depend on how fast the test runs. They
 * call the store with that folder's path and compare the names left afterwards. The event test
 * needs no window: it fills SDL events itself, converts them to records and back, and compares the
 * records.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/Files.h"
#include "engine/replay/ReplayStore.h"
#include "engine/window/WindowRecord.h"
#include "support/Environment.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using replay::ReplayStore;

class ReplayFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder. Ids
    // are reused, so a leftover folder of that name is removed first; its files would otherwise
    // show up in Left().
    dir = (fs::temp_directory_path() / ("velmora-replays-" + std::to_string(getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // A replay of the given size, written `age` seconds ago.
  std::string Make(const std::string& name, size_t bytes, int age) {
    const std::string path = dir + "/" + name;
    // The stream is a temporary that closes at the end of this statement. The write time must be
    // set after that, or the write itself would replace it.
    std::ofstream(path) << std::string(bytes, 'x');
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
    return path;
  }
  std::vector<std::string> Left() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir;
};

TEST_F(ReplayFolder, OldestRunsGoFirstUntilCountAndSizeFit) {
  // The ages run from 60 seconds for run0 down to 55 for run5, so a higher number means a newer
  // file.
  for (int i = 0; i < 6; ++i) Make("run" + std::to_string(i) + ".replay", 100, 60 - i);
  Make("notes.txt", 5000, 100);  // not a replay: never counted, never removed
  // The size limit is far away, so the count of 4 decides: run0 and run1 go.
  ReplayStore::Prune(dir, "", 4, 1 << 20);
  EXPECT_EQ(Left(), (std::vector<std::string>{"notes.txt", "run2.replay", "run3.replay", "run4.replay", "run5.replay"}));
  // Now size decides. Four files make 400 bytes; without run2 they are 300, without run3 200,
  // which fits in 250. The 5000 bytes of notes.txt would have broken the limit alone.
  ReplayStore::Prune(dir, "", 4, 250);
  EXPECT_EQ(Left(), (std::vector<std::string>{"notes.txt", "run4.replay", "run5.replay"}));
  EXPECT_EQ(ReplayStore::Newest(dir).value_or(""), dir + "/run5.replay");
}

TEST_F(ReplayFolder, TheRunsOwnReplayStaysWhateverItsSize) {
  // Older and larger than the other file, so it would be the first to go if it were not named as
  // the run's own.
  const std::string own = Make("own.replay", 1000, 100);
  Make("newer.replay", 10, 0);
  // 1000 and 10 bytes make exactly 1010: a total equal to the limit still fits.
  ReplayStore::Prune(dir, own, 20, 1010);
  EXPECT_EQ(Left(), (std::vector<std::string>{"newer.replay", "own.replay"}));
  // The newer file goes although the own one alone is still above 500.
  ReplayStore::Prune(dir, own, 20, 500);
  EXPECT_EQ(Left(), (std::vector<std::string>{"own.replay"}));
  EXPECT_FALSE(ReplayStore::Newest(dir + "/none"));
}

TEST_F(ReplayFolder, TheDataFolderIsCopiedWithoutWritesUnderWayAndComesBackInAFolderOfItsOwn) {
  std::ofstream(dir + "/playerdata.bin") << "profile";
  std::ofstream(dir + "/prefs.json") << "{}";
  std::ofstream(dir + "/.prefs.json.123.tmp") << "half";
  fs::create_directories(dir + "/sub");
  auto files = ReplayStore::Snapshot(dir);
  // The temporary file and the subfolder are left out. The checks by index below rely on the files
  // coming in name order.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "playerdata.bin");
  EXPECT_EQ(files[1].bytes, "{}");
  std::string why;
  const std::string back = ReplayStore::Restore(files, &why);
  ASSERT_FALSE(back.empty()) << why;
  EXPECT_NE(back, dir);
  EXPECT_EQ(Files::ReadAll(back + "/playerdata.bin").value_or(""), "profile");
  // The restored folder is the caller's to delete.
  ReplayStore::Remove(back);
  EXPECT_FALSE(fs::exists(back));
}

TEST(ReplayMachine, TheTimeZoneAndTheBuildAreNamed) {
  ChangeEnvironment("TZ", "Europe/Berlin");
  EXPECT_EQ(ReplayStore::TimeZone(), "Europe/Berlin");
  ChangeEnvironment("TZ", nullptr);
  const std::string build = ReplayStore::BuildId();
  EXPECT_NE(build, "unknown");
  EXPECT_EQ(build.find_first_not_of("0123456789abcdef"), std::string::npos) << build;
}

// Each event the game reads comes back from its record as the input code reads it; what the
// game ignores is not kept.
TEST(WindowRecord, EventsComeBackFromTheirRecords) {
  std::vector<SDL_Event> events;
  auto add = [&events](auto fill) {
    // Zeroed first, so the fields a filler leaves alone have a known value.
    SDL_Event e{};
    fill(e);
    events.push_back(e);
  };
  add([](SDL_Event& e) { e.type = SDL_MOUSEMOTION, e.motion.x = 12, e.motion.y = 340; });
  add([](SDL_Event& e) { e.type = SDL_MOUSEBUTTONDOWN, e.button.button = SDL_BUTTON_LEFT, e.button.x = 5, e.button.y = 6; });
  add([](SDL_Event& e) { e.type = SDL_FINGERUP, e.tfinger.touchId = 3, e.tfinger.fingerId = 2, e.tfinger.x = 0.5f; });
  add([](SDL_Event& e) { e.type = SDL_KEYDOWN, e.key.keysym.sym = SDLK_F11, e.key.keysym.mod = KMOD_LALT, e.key.repeat = 1; });
  add([](SDL_Event& e) { e.type = SDL_TEXTINPUT, std::snprintf(e.text.text, sizeof e.text.text, "%s", "ab"); });
  add([](SDL_Event& e) { e.type = SDL_CONTROLLERAXISMOTION, e.caxis.axis = 1, e.caxis.value = -20000; });
  add([](SDL_Event& e) { e.type = SDL_WINDOWEVENT, e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; });
  for (const SDL_Event& e : events) {
    auto rec = velmora::ToRecord(e);
    ASSERT_TRUE(rec) << e.type;
    // Left uninitialised on purpose of the check below: whatever ToRecord reads from it must have
    // been written by FromRecord.
    SDL_Event back;
    ASSERT_TRUE(velmora::FromRecord(*rec, back));
    EXPECT_EQ(back.type, e.type);
    EXPECT_EQ(velmora::ToRecord(back), rec) << e.type;
  }
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // Only preciseY is set and the whole-number y stays 0, so the -2 comes from the precise value
  // with its sign turned.
  wheel.wheel.preciseY = 2;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  EXPECT_EQ(velmora::ToRecord(wheel)->y, -2) << "the flip is kept as the notches it makes";

  SDL_Event fromTouch{};
  fromTouch.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks the mouse events it makes up from touches with this id. The finger events are
  // recorded themselves, so keeping these too would hold one tap twice.
  fromTouch.button.which = SDL_TOUCH_MOUSEID;
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_RESIZED;
  EXPECT_FALSE(velmora::ToRecord(fromTouch));
  EXPECT_FALSE(velmora::ToRecord(resized)) << "sizes are recorded as the sizes they leave";
}

}  // namespace
}  // namespace velmora::test
