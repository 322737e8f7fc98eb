// The diagnostic log: what reaches the file and the sinks.
#include <string>

#include "engine/Files.h"
#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using LogTest = EngineTest;

TEST_F(LogTest, ControlCharactersAreEscapedSoEveryLineStaysOneLine) {
  struct Case {
    std::string text, written;
  };
  const Case cases[] = {
      {"Cannot open /tmp/a\nb/prefs.json", "Cannot open /tmp/a\\nb/prefs.json"},
      {"value\r\n", "value\\r\\n"},
      {"tab\there", "tab\\there"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x1b[31mred\x7f", "\\x1B[31mred\\x7F"},
      {"plain text, a back\\slash and caf\xc3\xa9 stay as they are", "plain text, a back\\slash and caf\xc3\xa9 stay as they are"},
  };
  const std::string path = DataDir() + "/escape.log";
  ASSERT_TRUE(Log::SetFile(path));
  LogCapture log;
  for (const Case& c : cases) Log::Warning(c.text);
  Log::SetFile("");

  std::string expectedFile;
  for (const Case& c : cases) expectedFile += "[warn] " + c.written + "\n";
  EXPECT_EQ(Files::ReadAll(path).value_or(""), expectedFile);
  ASSERT_EQ(log.Lines().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(log.Lines()[i].text, cases[i].written);
}

}  // namespace
}  // namespace velmora::test
