// A recording of a small world and its playback, through the session the app's loop drives.
#include <gtest/gtest.h>

#include "engine/DateTime.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/net/HttpRequest.h"
#include "engine/os/Notifications.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/replay/Session.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using namespace replay;

// Asks for a reminder and then for its state, as the daily reward does.
struct Reminding : Component {
  // The frame is part of the comparison, so a playback that gives the right answer on the wrong
  // frame does not match.
  struct Got {
    long frame;
    int id;
    NotificationScheduler::Status status;
    std::string problem;
    bool operator==(const Got&) const = default;
  };
  std::vector<Got> got;
  void Start() override {
    Notification n;
    n.title = "Daily reward";
    n.fireTime = Clock::Now() + std::chrono::hours(3);
    // The status is asked for inside the first answer, because the id is known only then. So got
    // fills in a fixed order: the scheduling answer first, the status second.
    NotificationScheduler::Schedule("c", n, [this](const NotificationScheduler::Answer& a) {
      got.push_back({Time::frameCount, a.id, a.status, a.problem});
      NotificationScheduler::CheckStatus(a.id, [this](const NotificationScheduler::Answer& b) {
        got.push_back({Time::frameCount, b.id, b.status, b.problem});
      });
    });
  }
};

// Reads the wall clock every frame, as the lives' recharge does.
struct ClockReader : Component {
  std::vector<Clock::TimePoint> seen;
  void Update() override { seen.push_back(Clock::Now()); }
};

// Recording, playback and the clock's source are global, so a test must leave none of them behind
// for the next.
class ReplaySession : public EngineTest {
 protected:
  void TearDown() override {
    // Ends a session that a failed ASSERT left open. The clock goes back next, since its source
    // may refer to a local variable of the finished test.
    Stop();
    Clock::Set(nullptr);
    EngineTest::TearDown();
  }
  static Header SomeHeader() {
    Header h;
    h.version = "test";
    h.windowWidth = h.pixelWidth = 1280;
    h.windowHeight = h.pixelHeight = 720;
    return h;
  }
  // A ball dropped from a height, and the clock's reader.
  static ClockReader* Build(float height) {
    // Recording and playback both build through here, so the objects come in the same order and
    // the height is the only thing that can differ.
    GameObject* g = GameObject::Create("Ball");
    g->transform().SetPosition({0, height, 0});
    g->AddComponent<SphereCollider>()->radius = 0.5f;
    g->AddComponent<RigidBody>();
    return GameObject::Create("Reader")->AddComponent<ClockReader>();
  }
  // Frames as the app's loop runs them.
  static void Loop(int frames) {
    for (int i = 0; i < frames; ++i) {
      // The world gets the step FrameStep answers, not the 1/60 passed in, so the session has the
      // say over the time step. EndFrame must follow the world's frame.
      const float dt = FrameStep(1.0f / 60);
      World::Get().Frame(dt);
      EndFrame();
    }
  }
  std::string Path() const { return DataDir() + "/run.replay"; }

  // Records 150 frames: the clock moving a second a frame.
  std::vector<Clock::TimePoint> Record(float height) {
    long long second = 1'700'000'000;
    // Each reading moves the clock on, so one reading too many or too few shifts all later values
    // and shows in the comparison.
    Clock::Set([&second] { return Clock::TimePoint{} + std::chrono::seconds(second++); });
    std::string why;
    // The session starts before the world is built, so that anything read while building belongs
    // to the recording too.
    EXPECT_TRUE(StartRecording(Path(), SomeHeader(), {{"prefs.json", "{}"}}, &why)) << why;
    ClockReader* reader = Build(height);
    EndFrame();
    Loop(150);
    StopRecording(Ending::FrameLimit);
    // The source refers to the local variable second and must be gone before this function
    // returns.
    Clock::Set(nullptr);
    // Returned as a copy: Play resets the world, and the reader with it.
    return reader->seen;
  }
  // Plays the recording back on a fresh world; answers the reader's readings.
  std::vector<Clock::TimePoint> Play(float height, int frames = 150) {
    std::string why;
    auto rec = Read(Files::ReadAll(Path()).value_or(""), &why);
    EXPECT_TRUE(rec) << why;
    World::Get().Reset();
    App::InitForTests(DataDir());
    StartPlayback(std::move(*rec));
    ClockReader* reader = Build(height);
    // Matches the EndFrame that Record calls after building; without it the frame numbers of the
    // two runs would not line up.
    EndFrame();
    // One frame at a time, so the loop ends on the very frame where a difference appears or the
    // recording runs out.
    for (int i = 0; i < frames && PlaybackLeft() && !Difference(); ++i) Loop(1);
    return reader->seen;
  }
};

TEST_F(ReplaySession, PlaybackGivesTheRecordedClockAndMatchesEveryDigest) {
  const auto recorded = Record(5);
  auto rec = Read(Files::ReadAll(Path()).value_or(""), nullptr);
  ASSERT_TRUE(rec);
  // The 150 looped frames and the opening one in which the world was built.
  EXPECT_EQ(rec->frames.size(), 151u);
  // 150 frames are 2.5 game seconds: digests at frames 60 and 120, and the last at the end.
  EXPECT_EQ(rec->digests.size(), 3u) << "one a game second, and one at the end";
  ASSERT_TRUE(rec->digests[0].parts[static_cast<int>(Part::Bodies)].present);
  EXPECT_EQ(rec->digests[0].parts[static_cast<int>(Part::Bodies)].count, 1u);

  Clock::Set([] { return Clock::TimePoint{}; });  // the clock the playback must not read
  const auto played = Play(5);
  // The message is evaluated only when the check fails, so Difference() holds a value whenever it
  // is dereferenced.
  EXPECT_FALSE(Difference()) << *Difference();
  EXPECT_FALSE(PlaybackLeft());
  EXPECT_EQ(played, recorded);
}

TEST_F(ReplaySession, AWorldThatDiffersStopsAtTheFirstDigestNamingTheBodies) {
  Record(5);
  // A thousandth higher is enough: the ball stays off its recorded path, and the first digest, at
  // frame 60, catches it.
  Play(5.001f);
  ASSERT_TRUE(Difference());
  EXPECT_EQ(*Difference(), "frame 60 (game second 1.00): bodies differ");
}

TEST_F(ReplaySession, AnAnswerTheRecordingDoesNotHoldIsADifference) {
  Record(5);
  std::string why;
  auto rec = Read(Files::ReadAll(Path()).value_or(""), &why);
  ASSERT_TRUE(rec) << why;
  // Play would run to the end, so the playback is set up by hand here to stop at frame 10 with
  // recorded frames still left.
  World::Get().Reset();
  App::InitForTests(DataDir());
  StartPlayback(std::move(*rec));
  Build(5);
  EndFrame();
  Loop(10);
  EXPECT_FALSE(Difference());
  // An upload the recorded run never made: its answer is not in the recording.
  auto request = HttpRequest::Post("http://127.0.0.1:9/", {}, "x", {});
  EXPECT_FALSE(request->Poll());
  ASSERT_TRUE(Difference());
  // The space after the number keeps frame 100 and the like from passing.
  EXPECT_NE(Difference()->find("frame 10 "), std::string::npos) << *Difference();
  EXPECT_NE(Difference()->find("the game asked for an HTTP answer where the recording holds nothing more"),
            std::string::npos)
      << *Difference();
}

TEST_F(ReplaySession, RemindersAreAnsweredFromTheRecordingAtTheirFramesWithoutACommand) {
  int commands = 0;
  auto runner = [&commands](const std::vector<std::string>& argv) {
    ++commands;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a slow systemd: answers come frames later
    NotificationScheduler::CommandResult r;
    r.started = true;
    // Only the scheduling command fails; any other exits with 0. That failure is what the Unknown
    // status and the problem text below report.
    r.exitCode = argv[0] == "systemd-run" ? 1 : 0;
    return r;
  };
  NotificationScheduler::SetRunnerForTests(runner, true);
  std::string why;
  ASSERT_TRUE(StartRecording(Path(), SomeHeader(), {}, &why)) << why;
  auto* asker = GameObject::Create("Asker")->AddComponent<Reminding>();
  EndFrame();
  int frames = 0;
  // The frame limit makes a lost answer fail the check below instead of hanging the test. The
  // short sleep gives the slow runner real time to finish before the frames are used up.
  while (asker->got.size() < 2 && frames < 2000) {
    Loop(1);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  StopRecording(Ending::Quit);
  ASSERT_EQ(asker->got.size(), 2u);
  EXPECT_GT(asker->got[0].frame, 1) << "the answer came frames later";
  EXPECT_EQ(asker->got[0].status, NotificationScheduler::Status::Unknown);
  EXPECT_EQ(asker->got[0].problem, "systemd-run exited with status 1");
  // Copied, because the reset below destroys the component that holds it.
  const auto recorded = asker->got;

  auto rec = Read(Files::ReadAll(Path()).value_or(""), &why);
  ASSERT_TRUE(rec) << why;
  World::Get().Reset();
  App::InitForTests(DataDir());
  const int ran = commands;
  // The counting runner is set again after the reset, so a command started during playback would
  // raise the count above ran.
  NotificationScheduler::SetRunnerForTests(runner, true);
  StartPlayback(std::move(*rec));
  asker = GameObject::Create("Asker")->AddComponent<Reminding>();
  EndFrame();
  while (PlaybackLeft() && !Difference()) Loop(1);
  EXPECT_FALSE(Difference()) << *Difference();
  EXPECT_EQ(asker->got, recorded);
  EXPECT_EQ(commands, ran) << "a playback runs no command";
  NotificationScheduler::Reset();
}

TEST_F(ReplaySession, AnswersOffTheMainThreadGoLiveAndUnrecorded) {
  long long second = 1'700'000'000;
  // Unlike in Record, the clock stands still, so the reading on the other thread changes nothing
  // for the main one.
  Clock::Set([&second] { return Clock::TimePoint{} + std::chrono::seconds(second); });
  std::string why;
  ASSERT_TRUE(StartRecording(Path(), SomeHeader(), {}, &why)) << why;
  Loop(1);
  // Joined before the main thread reads, so both readings fall in the same frame. Were the
  // thread's reading recorded, the count checked below would be 2.
  std::thread([] { Clock::Now(); }).join();
  Clock::Now();
  StopRecording(Ending::Quit);
  Clock::Set(nullptr);
  auto rec = Read(Files::ReadAll(Path()).value_or(""), &why);
  ASSERT_TRUE(rec) << why;
  ASSERT_EQ(rec->frames.size(), 2u);
  EXPECT_EQ(rec->frames[1].recordCount, 1u) << "only the main thread's reading";
}

}  // namespace
}  // namespace velmora::test
