/*
 * Checks that a replay recording survives being turned into bytes and back, and that unusable
 * bytes are refused with a reason. Small builders make events, answers, digests and a header,
 * which Sample joins into one recording that most tests encode, sometimes after altering it or its
 * bytes. A further test goes through Writer and a real file, reading it once while the run is open
 * and again after Close. Throughout, the header's closed flag decides how a short stream is taken:
 * an error for a closed run, a shorter recording for an open one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/Files.h"
#include "engine/replay/ReplayWriter.h"

namespace velmora::test {
namespace {

using namespace replay;
using K = Event::Kind;

// Leaves c, d and text at their defaults, so a record that needs them sets them afterwards, as
// Sample does for the size.
Event Ev(K kind, std::uint8_t sub = 0, int a = 0, int b = 0, float x = 0, float y = 0) {
  Event e;
  e.kind = kind;
  e.sub = sub;
  e.a = a;
  e.b = b;
  e.x = x;
  e.y = y;
  return e;
}

Answer An(Channel c, std::int64_t n, std::string text = "") {
  Answer a;
  a.channel = c;
  a.number = n;
  a.text = std::move(text);
  return a;
}

// Only the first two parts are filled, and the second is the same in every digest, so digests
// differ by frame, time and bodies alone.
Digest Dg(std::uint64_t frame, double time, std::uint64_t bodies) {
  Digest d;
  d.frame = frame;
  d.gameTime = time;
  d.parts[0] = {true, bodies, 12};
  d.parts[1] = {true, 0x1234, 0};
  return d;
}

// Describes a run closed by quitting but leaves the frame count unset. Whoever encodes it as
// closed must set that to the real number of frames, since Read refuses a mismatch.
Header SomeHeader() {
  Header h;
  h.closed = true;
  h.ending = Ending::Quit;
  h.version = "0.1.0";
  h.build = "abc";
  h.startedAt = 1'700'000'000;
  h.seed = 42;
  h.windowWidth = 960;
  h.windowHeight = 640;
  h.pixelWidth = 1920;
  h.pixelHeight = 1280;
  h.timeZone = "Europe/Berlin";
  h.language = {{"LANG", "de_DE.UTF-8"}};
  h.args = {"--autoplay", "--window=960x640"};
  return h;
}

// One of every record kind, over three frames and the start-up.
Recording Sample() {
  Recording r;
  r.header = SomeHeader();
  // The length is given because the bytes start with a NUL, which would otherwise end the string
  // at once: 3 control bytes and 7 letters make 10.
  r.files = {{"playerdata.bin", std::string("\0\1\2profile", 10)}, {"prefs.json", "{}"}};
  std::vector<std::vector<Record>> frames = {
      {An(Channel::DeviceId, 0, "f00d"), An(Channel::Clock, 1'700'000'000'123'456'789LL)},
      {Ev(K::Size, 0, 960, 640), Ev(K::MouseMove, 0, 0, 0, 10, 20), Ev(K::MouseButton, 1, 1, 0, 10, 20),
       Ev(K::Finger, 1, 7, 0, 0.25f, 0.75f), Ev(K::Wheel, 0, 0, 0, 0, -1.5f), Ev(K::Key, 1, 27, 0x100),
       Ev(K::PadDevice, 1, 0), Ev(K::PadButton, 0, 3), Ev(K::PadAxis, 0, 1, -32768), Ev(K::Window, 12),
       Ev(K::Quit), An(Channel::Clock, 1'700'000'000'140'000'000LL), An(Channel::Clock, 1'699'999'999'000'000'000LL)},
      {An(Channel::Http, -1), An(Channel::Http, 0, "could not connect"), An(Channel::ReminderCount, 1),
       An(Channel::Reminder, 0, "systemd-run exited with status 1"), An(Channel::ReminderId, 123456789),
       An(Channel::Session, 0, "XDG_RUNTIME_DIR is not set"), An(Channel::UrlStart, 1), An(Channel::UrlDone, 2),
       An(Channel::AdvertisingId, 0, "4bb4d47f"), An(Channel::Ad, 0, "InterstitialLoaded")},
      {},
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    Frame f;
    f.dt = i == 0 ? 0 : i == 3 ? 0.02f : 1.0f / 60;
    // Records lie in one flat list and each frame is a slice of it, so the start must be taken
    // before this frame's records are appended. The start-up gets 0 and 2, the next frame starts
    // at 2, and the empty last frame has a count of 0.
    f.firstRecord = static_cast<std::uint32_t>(r.records.size());
    f.recordCount = static_cast<std::uint32_t>(frames[i].size());
    for (auto& rec : frames[i]) r.records.push_back(rec);
    r.frames.push_back(f);
  }
  // The start-up holds records 0 and 1, so 2 is the first of frame 1. Edits from here on replace
  // records in place, as adding or removing one would shift the slices set above.
  std::get<Event>(r.records[2]).c = 1920;  // the size's drawable pixels
  std::get<Event>(r.records[2]).d = 1280;
  r.records[1 + 5] = [] {
    Event t = Ev(K::Text);
    t.text = "ü";
    return Record(t);
  }();
  r.digests = {Dg(1, 1.0 / 60, 99), Dg(3, 0.05, 100)};
  r.header.frames = r.frames.size();
  return r;
}

// The size checks are ASSERTs because the loops index both sides; a failure leaves this helper but
// not the calling test. Frame times are compared exactly, so the format may not round them.
void ExpectSame(const Recording& a, const Recording& b) {
  EXPECT_EQ(a.header.version, b.header.version);
  EXPECT_EQ(a.header.args, b.header.args);
  EXPECT_EQ(a.header.language, b.header.language);
  EXPECT_EQ(a.header.timeZone, b.header.timeZone);
  EXPECT_EQ(a.header.seed, b.header.seed);
  EXPECT_EQ(a.header.pixelWidth, b.header.pixelWidth);
  ASSERT_EQ(a.files.size(), b.files.size());
  for (size_t i = 0; i < a.files.size(); ++i) EXPECT_EQ(a.files[i].bytes, b.files[i].bytes);
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (size_t i = 0; i < a.frames.size(); ++i) {
    EXPECT_EQ(a.frames[i].dt, b.frames[i].dt) << "frame " << i;
    EXPECT_EQ(a.frames[i].recordCount, b.frames[i].recordCount) << "frame " << i;
  }
  ASSERT_EQ(a.records.size(), b.records.size());
  for (size_t i = 0; i < a.records.size(); ++i) EXPECT_TRUE(a.records[i] == b.records[i]) << "record " << i;
  EXPECT_EQ(a.digests, b.digests);
}

TEST(ReplayFile, EveryRecordComesBackAsWritten) {
  const Recording r = Sample();
  std::string why;
  auto back = Read(Encode(r), &why);
  ASSERT_TRUE(back) << why;
  EXPECT_FALSE(back->cut);
  ExpectSame(r, *back);
  auto header = ReadHeader(Encode(r), &why);
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->closed);
  EXPECT_EQ(header->ending, Ending::Quit);
  EXPECT_EQ(header->frames, 4u);
}

TEST(ReplayFile, DamagedOrForeignBytesAreRefusedWithTheReason) {
  const std::string good = Encode(Sample());
  std::string otherFormat = good;
  // Byte 8 is where the format number is read from, hence "format 2" in the expected reason.
  otherFormat[8] = 2;
  std::string flipped = good;
  flipped[good.size() - 10] ^= 0x55;
  std::string noClose = good;
  noClose.resize(good.size() - 4);  // the zlib check
  Recording slash = Sample();
  // Encode writes the name and the frame count as given; it is Read that refuses them.
  slash.files[0].name = "../playerdata.bin";
  Recording count = Sample();
  count.header.frames = 9;
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a Velmora replay"},
      {"another file", "PNG\r\n\x1a\n........", "not a Velmora replay"},
      {"another format", otherFormat, "format 2, and this game reads format 1"},
      {"header cut", good.substr(0, 20), "header is cut short"},
      {"body damaged", flipped, "damaged"},
      {"closed run cut short", noClose, "cut short"},
      {"a data file out of its folder", Encode(slash), "a data file named '../playerdata.bin'"},
      {"frames against its header", Encode(count), "4 frames where its header says 9"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(Read(c.bytes, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

TEST(ReplayFile, WriterStreamsAndCloseSealsTheHeader) {
  const auto dir = std::filesystem::temp_directory_path() / ("velmora-replayfile-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "run.replay").string();
  Header h = SomeHeader();
  h.closed = false;
  h.ending = Ending::Running;
  {
    Writer w;
    std::string why;
    ASSERT_TRUE(w.Open(path, h, &why)) << why;
    w.body().Files({{"prefs.json", "{}"}});
    w.body().BeginFrame(0);
    for (int f = 1; f <= 120; ++f) {
      w.body().BeginFrame(1.0f / 60);
      w.body().Add(An(Channel::Clock, 1'700'000'000'000'000'000LL + f * 16'000'000LL));
      if (f % 60 == 0) {
        w.body().Add(Dg(static_cast<std::uint64_t>(f), f / 60.0, static_cast<std::uint64_t>(f)));
        // Pushed right after a digest, so what is on disk at frames 60 and 120 ends at a point
        // that Read can play up to.
        w.Push(true);
      }
    }
    // What a crash leaves: flushed up to the second digest, and a frame after it unflushed.
    auto cut = Read(Files::ReadAll(path).value_or(""), &why);
    ASSERT_TRUE(cut) << why;
    EXPECT_TRUE(cut->cut);
    EXPECT_FALSE(cut->header.closed);
    // The start-up frame plus 120 stepped ones.
    EXPECT_EQ(cut->frames.size(), 121u);
    EXPECT_EQ(cut->digests.size(), 2u);

    w.body().BeginFrame(1.0f / 60);
    h.closed = true;
    h.ending = Ending::FrameLimit;
    // The 121 frames above and the one just begun; Read holds a closed run to this count.
    h.frames = 122;
    h.gameSeconds = 2.0;
    w.Close(h);
  }
  std::string why;
  auto done = Read(Files::ReadAll(path).value_or(""), &why);
  ASSERT_TRUE(done) << why;
  EXPECT_FALSE(done->cut);
  EXPECT_TRUE(done->header.closed);
  EXPECT_EQ(done->header.ending, Ending::FrameLimit);
  EXPECT_EQ(done->frames.size(), 122u);
  // The start-up frame has no records and each later one has a single clock answer, so frame 120's
  // is at index 119.
  EXPECT_EQ(std::get<Answer>(done->records[119]).number, 1'700'000'000'000'000'000LL + 120 * 16'000'000LL);
  std::filesystem::remove_all(dir);
}

TEST(ReplayFile, AnUnclosedRunPlaysUpToItsLastDigest) {
  Recording r = Sample();
  r.header.closed = false;
  std::string bytes = Encode(r);
  bytes.resize(bytes.size() - 6);  // the end of the stream and part of its last block
  std::string why;
  auto back = Read(bytes, &why);
  ASSERT_TRUE(back) << why;
  EXPECT_TRUE(back->cut);
  ASSERT_FALSE(back->digests.empty());
  // Frames count from 0, so a last digest for frame 3 leaves 4 frames, and one for frame 1 leaves
  // 2. Frames after the last digest that could be read are dropped.
  EXPECT_EQ(back->frames.size(), back->digests.back().frame + 1);
}

}  // namespace
}  // namespace velmora::test
