/*
 * Tests the engine's SHA-256 and its operating system calls against real files and real child
 * processes. The URL tests install small shell scripts as the opener, so what reaches a child
 * process is read back from a file it writes, and its failures are read from captured log lines.
 * Openers run alongside the test, so a test must wait for them or step frames before it looks at
 * their results. The identifier tests plant or delete files in the data folder and check which ids
 * are derived, kept or replaced.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/os/OS.h"
#include "engine/os/Sha256.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& text, bool executable = false) {
  // The temporary stream closes at the end of this statement. The text is thus on file before the
  // mode changes, and a script is no longer open for writing when it is run, which Linux would
  // refuse.
  std::ofstream(path) << text;
  if (executable) chmod(path.c_str(), 0755);
}

int Warnings(const LogCapture& log) {
  int n = 0;
  for (auto& l : log.Lines()) n += l.level == LogLevel::Warning;
  return n;
}

// Padding adds one byte and an eight-byte length to the message: 55 + 1 + 8 = 64 just fills a
// block, while 56 bytes spill into a second one.
TEST(Sha256, MatchesPublishedDigests) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      // 55 and 56 bytes straddle the point where the length no longer fits the last block.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
  };
  for (auto& c : cases) EXPECT_EQ(Sha256::Hex(c.input), c.digest) << c.input.size() << " bytes";
}

TEST(Sha256, StreamedInUnevenPiecesEqualsOneMillionAs) {
  Sha256 sha;
  std::string piece(997, 'a');  // not a divisor of 64: pieces cross block boundaries
  size_t left = 1000000;
  while (left > 0) {
    // 1003 full pieces make 999991 bytes, so the last update carries only 9.
    size_t n = std::min(left, piece.size());
    sha.Update(piece.data(), n);
    left -= n;
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  // High half first: the byte 0xcd becomes the characters c and d.
  for (auto b : sha.Finish()) hex += {digits[b >> 4], digits[b & 15]};
  EXPECT_EQ(hex, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

class OpenUrl : public EngineTest {
 protected:
  std::string argsFile, opener;
  void SetUp() override {
    EngineTest::SetUp();
    argsFile = DataDir() + "/args.txt";
    opener = DataDir() + "/fake-opener";
    // Records its argument count, then each argument on a line.
    WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + argsFile + "'\n", true);
    OS::SetUrlOpener(opener);
  }
};

TEST_F(OpenUrl, HandsTheAddressOverAsOneLiteralArgument) {
  // Exists only if a shell ran one of the touch commands in the last address. One check after the
  // loop is enough, since nothing here deletes it.
  const std::string marker = DataDir() + "/pwned";
  const std::string addresses[] = {
      "https://example.com/policy/velmora.html",
      "market://details?id=com.orbisk.velmora",
      "appstream://com.orbisk.velmora",
      "mailto:feedback@example.com?subject=Velmora",
      // Shell metacharacters must reach the opener untouched and run nothing.
      "https://example.com/a?b=1&c=$(touch " + marker + ");`touch " + marker + "` | echo 'x' \"y\" *",
  };
  for (const auto& address : addresses) {
    // Without the old record, what is read below can only come from this round's opener.
    std::filesystem::remove(argsFile);
    LogCapture log;
    ASSERT_TRUE(OS::OpenURL(address)) << address;
    // The opener writes its file in its own process, and a bad exit is only logged once it is
    // reaped, so both checks below need this wait.
    OS::WaitForChildrenForTests();
    // The leading 1 is the argument count: an address split at a space or an ampersand would
    // change it.
    EXPECT_EQ(Slurp(argsFile), "1\n" + address + "\n");
    EXPECT_EQ(Warnings(log), 0) << address;
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(OpenUrl, RefusesOtherSchemesAndMalformedAddresses) {
  const char* bad[] = {"",
                       "javascript:alert(1)",
                       "file:///etc/passwd",
                       "ftp://example.com/",
                       "-n https://example.com/",
                       "example.com",
                       "http:/example.com",
                       "https://",
                       "market:",
                       "appstream:",
                       "appstream://",
                       "appstream:com.orbisk.velmora",
                       "appstream://com.orbisk.velmora?x=1",
                       "https://example.com/\nrm -rf ~"};
  for (const char* address : bad) {
    LogCapture log;
    EXPECT_FALSE(OS::OpenURL(address)) << address;
    EXPECT_TRUE(log.ContainsPrefix("Refusing to open address")) << address;
  }
  // Gives an opener started by mistake the time to write its file, so that the file's absence
  // proves none ran.
  OS::WaitForChildrenForTests();
  EXPECT_FALSE(std::filesystem::exists(argsFile));
}

TEST_F(OpenUrl, SchemeCaseDoesNotMatter) {
  ASSERT_TRUE(OS::OpenURL("HTTPS://Example.com/"));
  OS::WaitForChildrenForTests();
  // The scheme is matched without regard to case, but the address is passed on as given, not
  // lowercased.
  EXPECT_EQ(Slurp(argsFile), "1\nHTTPS://Example.com/\n");
}

TEST_F(OpenUrl, FailuresAreWarningsAndTheGameGoesOn) {
  {
    LogCapture log;
    OS::SetUrlOpener(DataDir() + "/no-such-opener");
    EXPECT_FALSE(OS::OpenURL("https://example.com/"));
    EXPECT_TRUE(log.ContainsPrefix("Cannot open address: starting"));
  }
  {
    // Starts, then fails: reported when the frame hook reaps it.
    std::string failing = DataDir() + "/failing-opener";
    WriteFile(failing, "#!/bin/sh\nexit 3\n", true);
    OS::SetUrlOpener(failing);
    LogCapture log;
    // True means only that the opener was started; its exit status is not known until it is
    // reaped.
    EXPECT_TRUE(OS::OpenURL("https://example.com/"));
    OS::WaitForChildrenForTests();
    EXPECT_EQ(Warnings(log), 1);
    EXPECT_TRUE(log.Contains("Opening an address failed: " + failing + " exited with status 3"));
  }
}

TEST_F(OpenUrl, FrameHookReapsFinishedOpeners) {
  std::string failing = DataDir() + "/failing-opener";
  // Takes a moment, as a real opener does: frames go on meanwhile, and the hook reaps it later.
  WriteFile(failing, "#!/bin/sh\nsleep 0.3\nexit 7\n", true);
  OS::SetUrlOpener(failing);
  LogCapture log;
  ASSERT_TRUE(OS::OpenURL("https://example.com/"));
  // The script sleeps in wall-clock time, so frames must be stepped against the real clock.
  // Nothing here waits for children explicitly: the warning has to come out of the frames.
  EXPECT_TRUE(StepUntilInRealTime([&] { return log.ContainsPrefix("Opening an address failed"); }));
  EXPECT_TRUE(log.Contains("Opening an address failed: " + failing + " exited with status 7"));
}

class DeviceIds : public EngineTest {};

TEST_F(DeviceIds, DeviceIdIsAnAppScopedHashOfTheMachineId) {
  const std::string raw = "0123456789abcdef0123456789abcdef";
  std::string idFile = DataDir() + "/machine-id";
  WriteFile(idFile, raw + "\n");
  OS::SetMachineIdPathsForTests({DataDir() + "/missing", idFile});
  std::string id = OS::DeviceUniqueIdentifier();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{64}"))) << id;
  EXPECT_EQ(id.find(raw), std::string::npos);
  // The newline that ends the file is not part of what is hashed.
  EXPECT_EQ(id, Sha256::Hex("velmora:" + raw));
  EXPECT_EQ(OS::DeviceUniqueIdentifier(), id);
  WriteFile(idFile, "fedcba9876543210fedcba9876543210\n");
  // The id follows the file's present content, so it is not cached from the first call.
  EXPECT_NE(OS::DeviceUniqueIdentifier(), id);
  EXPECT_FALSE(Files::Exists(Files::DataPath("device_id")));
}

TEST_F(DeviceIds, WithoutAMachineIdAKeptRandomIdStandsIn) {
  std::string junk = DataDir() + "/junk-id";
  WriteFile(junk, "not an id\n");
  OS::SetMachineIdPathsForTests({DataDir() + "/missing", junk});
  std::string id = OS::DeviceUniqueIdentifier();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{64}"))) << id;
  // Must stop the test on failure, as the file's content is dereferenced below.
  ASSERT_TRUE(Files::Exists(Files::DataPath("device_id")));
  EXPECT_EQ(OS::DeviceUniqueIdentifier(), id);
  std::string kept = *Files::ReadAll(Files::DataPath("device_id"));
  // The stored random value must not show through in the id handed out.
  EXPECT_EQ(id.find(kept.substr(0, 32)), std::string::npos);
}

TEST_F(DeviceIds, AdvertisingIdIsAUuidV4KeptInTheDataFolder) {
  // The third group starts with the version, 4. The fourth starts with the variant bits 10, which
  // leaves 8, 9, a or b as its first digit.
  const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::string id = OS::AdvertisingIdentifier();
  EXPECT_TRUE(std::regex_match(id, uuid4)) << id;
  EXPECT_EQ(OS::AdvertisingIdentifier(), id);
  EXPECT_EQ(*Files::ReadAll(Files::DataPath("advertising_id")), id + "\n");

  // A restart on the same data folder keeps it.
  App::InitForTests(DataDir());
  EXPECT_EQ(OS::AdvertisingIdentifier(), id);

  // A damaged file gets a fresh id, and that one is kept.
  Files::WriteAtomic(Files::DataPath("advertising_id"), "garbage");
  LogCapture log;
  std::string fresh = OS::AdvertisingIdentifier();
  EXPECT_TRUE(std::regex_match(fresh, uuid4));
  EXPECT_NE(fresh, id);
  EXPECT_TRUE(log.ContainsPrefix("Replacing an unreadable advertising id"));
  EXPECT_EQ(OS::AdvertisingIdentifier(), fresh);
}

TEST_F(DeviceIds, AdvertisingIdsDifferBetweenInstalls) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    // Removing the file stands for a new install. An id remembered in memory would come back each
    // round and leave the set with one entry.
    std::filesystem::remove(Files::DataPath("advertising_id"));
    seen.insert(OS::AdvertisingIdentifier());
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST_F(DeviceIds, AdvertisingIdRequestIsAnsweredInALaterFrame) {
  int answers = 0;
  // Starts as a non-empty text so that the empty error checked below must have been written by the
  // callback.
  std::string got, error = "unset";
  bool tracking = false;
  OS::RequestAdvertisingIdentifier([&](const std::string& id, bool t, const std::string& e) {
    ++answers;
    got = id;
    tracking = t;
    error = e;
  });
  // The callback must not run inside the request itself, only from a later frame.
  EXPECT_EQ(answers, 0);
  Step();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(got, OS::AdvertisingIdentifier());
  EXPECT_TRUE(tracking);
  EXPECT_EQ(error, "");
  // Further frames must not deliver the answer again.
  Step(3);
  EXPECT_EQ(answers, 1);
}

TEST_F(DeviceIds, MoveToBackAndQuit) {
  LogCapture log;
  OS::MoveTaskToBack();
  EXPECT_TRUE(log.Contains("Moving to the background"));
  // Going to the background must not count as a request to quit.
  EXPECT_FALSE(App::QuitRequested());
  OS::Quit();
  EXPECT_TRUE(App::QuitRequested());
}

}  // namespace
}  // namespace velmora::test
