// The preferences store: typed values, the file behind it, damage and kills mid-write.
#include "engine/Prefs.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "support/EngineFixture.h"
#include "support/KillMidWork.h"

namespace velmora::test {
namespace {

using PrefsTest = EngineTest;

// Works the preferences store from outside: typed setters fill it, Save writes it to prefs.json in
// the data folder, and Unload drops the copy in memory so that the next read loads the file again.
// Tests of bad input write that file by hand, call Unload and start a LogCapture before the first
// read, since this read is what loads, warns and moves the file aside. The last test has a child
// killed while it saves and checks what the parent then loads. Slurp gives a marker text for an
// unreadable file, so a missing file is not mistaken for an empty one.
std::string Slurp(const std::string& path) {
  auto t = Files::ReadAll(path);
  return t ? *t : std::string("<missing>");
}

TEST_F(PrefsTest, TypedValuesByKeyWithFallbacks) {
  Prefs::SetInt("lives", 3);
  Prefs::SetFloat("music_volume", 0.25f);
  Prefs::SetString("currentlevel", "{\"index\":4}");
  EXPECT_EQ(Prefs::GetInt("lives"), 3);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("music_volume"), 0.25f);
  EXPECT_EQ(Prefs::GetString("currentlevel"), "{\"index\":4}");
  EXPECT_EQ(Prefs::GetInt("missing", 9), 9);
  EXPECT_EQ(Prefs::GetInt("music_volume", -1), -1) << "a value of another type reads as absent";
  EXPECT_EQ(Prefs::GetString("lives", "x"), "x");
  Prefs::SetString("lives", "many");  // a key holds one value, of the last type written
  EXPECT_EQ(Prefs::GetString("lives"), "many");
  EXPECT_TRUE(Prefs::HasKey("lives"));
  Prefs::DeleteKey("lives");
  EXPECT_FALSE(Prefs::HasKey("lives"));
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("music_volume"));
  EXPECT_FALSE(Prefs::HasKey("currentlevel"));
}

TEST_F(PrefsTest, SavedStoreIsReadBackFromTheDataFolder) {
  Prefs::SetInt("i", -7);
  Prefs::SetFloat("f", 1.5f);
  Prefs::SetString("s", "line one\nline \"two\"");
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(Prefs::FilePath(), DataDir() + "/prefs.json");
  // Parsing the raw file pins its layout, in which a key maps to an object with the value under
  // "v"; tests below write that form by hand.
  auto j = nlohmann::json::parse(Slurp(Prefs::FilePath()));
  EXPECT_EQ(j["i"]["v"], -7);
  Prefs::Unload();
  EXPECT_EQ(Prefs::GetInt("i"), -7);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("f"), 1.5f);
  EXPECT_EQ(Prefs::GetString("s"), "line one\nline \"two\"");
  Prefs::DeleteKey("i");
  ASSERT_TRUE(Prefs::Save());
  // Without this the answer would come from memory, where the key is gone whether or not the file
  // was rewritten.
  Prefs::Unload();
  EXPECT_FALSE(Prefs::HasKey("i")) << "the file is written whole, deleted keys included";
  EXPECT_TRUE(Prefs::HasKey("s"));
}

TEST_F(PrefsTest, TextThatIsNotUtf8IsSavedWithoutThrowing) {
  // The bytes FF and FE occur in no valid UTF-8 text, and the JSON library throws on such strings
  // when it writes with its default settings.
  Prefs::SetString("name", std::string("Ann\xff\xfe"));
  Prefs::SetInt("kept", 4);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Unload();
  EXPECT_EQ(Prefs::GetInt("kept"), 4);
  // Only the readable start is promised; what the two bad bytes turn into is left open.
  EXPECT_TRUE(Prefs::GetString("name").starts_with("Ann"));
}

TEST_F(PrefsTest, DamagedStoreIsMovedAsideWithAWarningAndStartsEmpty) {
  // The first text is cut off before its closing braces, and the second is valid JSON but an
  // array, not an object. The length 10 counts three control bytes and "garbage", so the leading
  // zero byte does not end the string.
  const std::string damaged[] = {"{\"a\": {\"t\": \"i\", \"v\": 1", "[1, 2, 3]", std::string("\0\1\2garbage", 10), ""};
  for (const std::string& text : damaged) {
    SCOPED_TRACE(testing::PrintToString(text));
    // A file left from the round before would push this one to a numbered name, and the checks on
    // the plain name would then read the old text.
    std::filesystem::remove(Prefs::FilePath() + ".damaged");
    // The unnamed stream closes at the end of this statement, so the whole text is in the file
    // before the store loads it.
    std::ofstream(Prefs::FilePath(), std::ios::binary) << text;
    Prefs::Unload();
    LogCapture log;
    EXPECT_FALSE(Prefs::HasKey("a"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find("prefs.json.damaged"), std::string::npos);
    EXPECT_EQ(Slurp(Prefs::FilePath() + ".damaged"), text) << "kept for inspection";
    EXPECT_FALSE(Files::Exists(Prefs::FilePath()));
    // After the damaged file is moved away the store has to work as usual, so a value is saved and
    // loaded again.
    Prefs::SetInt("a", 2);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Unload();
    EXPECT_EQ(Prefs::GetInt("a"), 2);
  }
}

TEST_F(PrefsTest, OversizedOrDeeplyNestedStoreIsRefusedAndSetAside) {
  // A valid entry placed first shows that the file is refused whole: a loader that kept what it
  // read before the fault would report "a" as present.
  const std::string entry = R"("a": {"t": "i", "v": 1})";
  // Both texts are well-formed JSON, so only the limits can refuse them. The padding alone is as
  // long as the largest allowed file, and the text around it takes the total past that. The other
  // nests 5000 arrays where 64 levels are allowed.
  struct Case {
    const char* name;
    std::string text, reason;
  } cases[] = {
      {"large", "{" + entry + R"(, "pad": {"t": "s", "v": ")" + std::string(Prefs::maxFileBytes, 'p') + "\"}}",
       "is larger than 1048576 bytes"},
      {"deep", "{" + entry + R"(, "deep": )" + std::string(5000, '[') + std::string(5000, ']') + "}",
       "is nested deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Prefs::FilePath() + ".damaged");
    std::ofstream(Prefs::FilePath(), std::ios::binary) << c.text;
    Prefs::Unload();
    LogCapture log;
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(log.Contains("Preferences file " + Prefs::FilePath() + " " + c.reason +
                             "; moved aside as prefs.json.damaged, starting empty"))
        << testing::PrintToString(log.Texts());
    // Comparing sizes keeps a failure from printing a megabyte of text.
    EXPECT_EQ(Slurp(Prefs::FilePath() + ".damaged").size(), c.text.size());
    EXPECT_FALSE(Files::Exists(Prefs::FilePath())) << "the next start begins clean";
  }
}

TEST_F(PrefsTest, ValuesTheirTypeCannotHoldAreLeftOutByNameOthersKeptExactly) {
  // 4294967297 is 2^32 + 1 and would wrap to 1 in a 32-bit int, and 1e39 is beyond the largest
  // float, about 3.4e38. The entries to be kept sit at the edges: the lowest int, a float just
  // under the maximum, and a float written as a whole number.
  std::ofstream(Prefs::FilePath()) << R"({
    "wraps": {"t": "i", "v": 4294967297}, "fraction": {"t": "i", "v": 2.5},
    "too big": {"t": "f", "v": 1e39}, "untyped": 7, "odd type": {"t": "q", "v": 1},
    "text as int": {"t": "i", "v": "7"},
    "lowest": {"t": "i", "v": -2147483648}, "largest float": {"t": "f", "v": 3.4e38},
    "whole float": {"t": "f", "v": 2}, "name": {"t": "s", "v": "Ann"}})";
  Prefs::Unload();
  LogCapture log;
  EXPECT_EQ(Prefs::GetInt("lowest"), std::numeric_limits<int>::min());
  EXPECT_EQ(Prefs::GetFloat("largest float"), 3.4e38f);
  EXPECT_EQ(Prefs::GetFloat("whole float"), 2.0f);
  EXPECT_EQ(Prefs::GetString("name"), "Ann");
  for (const char* key : {"wraps", "fraction", "too big", "untyped", "odd type", "text as int"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(Prefs::HasKey(key));
    // Counts the matching warnings, so that a key reported twice fails as well as one not
    // reported.
    int named = 0;
    for (auto& line : log.Lines())
      named += line.level == LogLevel::Warning &&
               line.text.starts_with("Preference \"" + std::string(key) + "\" in " + Prefs::FilePath());
    EXPECT_EQ(named, 1);
  }
  // With one warning for each of the six bad keys, a total of six leaves none for the values that
  // were kept.
  EXPECT_EQ(log.Lines().size(), 6u) << testing::PrintToString(log.Texts());
  EXPECT_FALSE(Files::Exists(Prefs::FilePath() + ".damaged")) << "the rest of the store is kept";
  // What was kept goes out and comes back unchanged.
  ASSERT_TRUE(Prefs::Save());
  Prefs::Unload();
  LogCapture reload;
  EXPECT_EQ(Prefs::GetFloat("largest float"), 3.4e38f);
  EXPECT_EQ(Prefs::GetInt("lowest"), std::numeric_limits<int>::min());
  // The second load is silent because Save wrote only the kept values, so the file no longer holds
  // a bad entry.
  EXPECT_TRUE(reload.Lines().empty());
}

TEST_F(PrefsTest, EachDamagedStoreIsKeptBesideTheEarlierOnes) {
  const std::string texts[] = {"{first", "{second", "{third"};
  const std::string names[] = {"prefs.json.damaged", "prefs.json.damaged.1", "prefs.json.damaged.2"};
  for (int i = 0; i < 3; ++i) {
    std::ofstream(Prefs::FilePath(), std::ios::binary) << texts[i];
    Prefs::Unload();
    LogCapture log;
    EXPECT_FALSE(Prefs::HasKey("a"));
    // The comma is part of the search because "prefs.json.damaged" is also the start of the
    // numbered names. The size test comes first so that the index is valid.
    EXPECT_TRUE(log.Lines().size() == 1 && log.Lines()[0].text.find(names[i] + ",") != std::string::npos)
        << testing::PrintToString(log.Texts());
  }
  // Read only after the last round, so a later file that replaced an earlier one would show here.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Slurp(DataDir() + "/" + names[i]), texts[i]);
}

// One consistent generation of the store: every key derived from n.
void WriteGeneration(int n) {
  Prefs::SetInt("a", n);
  // Length and letter both follow from n: 8 gives 23000 times 'i' and 9 gives 26000 times 'j'. A
  // mix of two generations would therefore differ in size or content.
  Prefs::SetString("pad", std::string(20000 + (n % 7) * 3000, static_cast<char>('a' + n % 26)));
  Prefs::SetFloat("f", static_cast<float>(n) * 0.5f);
  Prefs::SetInt("b", n);
}

TEST_F(PrefsTest, KillDuringFlushLeavesTheOldOrTheNewStoreNeverATornOne) {
  // Puts a whole store on disk first, so even a kill before the child's first save leaves
  // something valid to load.
  WriteGeneration(0);
  ASSERT_TRUE(Prefs::Save());
  int last = 0, advanced = 0;
  for (int round = 0; round < 30; ++round) {
    ASSERT_TRUE(KillMidWork(round, [](const std::function<void()>& finished) {
      Log::SetStderr(false);
      // Makes the child go on from the generation in the file, so the numbers keep growing from
      // round to round.
      Prefs::Unload();
      // The loop has no end of its own; the kill is what stops it.
      for (int n = Prefs::GetInt("a") + 1;; ++n) {
        WriteGeneration(n);
        if (Prefs::Save()) finished();
      }
    }));

    Prefs::Unload();
    LogCapture log;
    int a = Prefs::GetInt("a", -1);
    SCOPED_TRACE(testing::Message() << "round " << round << ", generation " << a);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
    EXPECT_FALSE(Files::Exists(Prefs::FilePath() + ".damaged"));
    // Catches a missing store, which reads as -1, and also a return to a generation older than one
    // already seen.
    ASSERT_GE(a, last);
    // The fallback differs from the one used for "a", so two absent keys could not pass as equal.
    EXPECT_EQ(Prefs::GetInt("b", -2), a);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("f", -1), static_cast<float>(a) * 0.5f);
    EXPECT_EQ(Prefs::GetString("pad"), std::string(20000 + (a % 7) * 3000, static_cast<char>('a' + a % 26)));
    if (a > last) ++advanced;
    last = a;
  }
  EXPECT_GT(advanced, 0) << "the child never finished a write, so nothing was tested";
}

}  // namespace
}  // namespace velmora::test
