// Reading whole files within a size limit, and only regular files.
#include "engine/Files.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/EngineFixture.h"

namespace velmora::test {
namespace {

using FilesTest = EngineTest;

// The sizes sit on both sides of the 64-byte limit: 63 and 64 are read, 65 and 2560 are refused,
// and an empty file counts as a successful read of no bytes.
TEST_F(FilesTest, AFileOfExactlyTheLimitIsReadAndOneByteMoreIsRefused) {
  constexpr size_t limit = 64;
  struct Case {
    size_t size;
    bool read;
  } cases[] = {{0, true}, {limit - 1, true}, {limit, true}, {limit + 1, false}, {limit * 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = DataDir() + "/sized";
    const std::string bytes(c.size, 'x');
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before ReadAll opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    std::string reason;
    auto text = Files::ReadAll(path, limit, &reason);
    // ASSERT rather than EXPECT, because the next check dereferences the optional.
    ASSERT_EQ(text.has_value(), c.read) << reason;
    if (c.read) EXPECT_EQ(*text, bytes);
    else EXPECT_EQ(reason, "is larger than 64 bytes");
  }
}

// A file the kernel reports no size for is read to its end all the same.
TEST_F(FilesTest, AFileWithoutAReportedSizeIsReadWhole) {
  // Files under /proc report a size of 0, so a reader that trusted the reported size would return
  // an empty text here.
  auto status = Files::ReadAll("/proc/self/status", 1 << 20, nullptr);
  ASSERT_TRUE(status);
  EXPECT_NE(status->find("Name:"), std::string::npos);
  EXPECT_NE(status->find("VmPeak:"), std::string::npos) << "read to the end";
}

// A plain blocking open of a FIFO for reading waits until some writer opens it, so a wrong way of
// opening shows as a hang here.
TEST_F(FilesTest, OnlyRegularFilesAreReadAndNothingWaitsForAWriter) {
  const std::string fifo = DataDir() + "/fifo", folder = DataDir() + "/folder";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  struct Case {
    std::string path, reason;
  } cases[] = {{fifo, "is not a regular file"},
               {folder, "is not a regular file"},
               {"/dev/zero", "is not a regular file"},
               {DataDir() + "/missing", "cannot be read"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string reason;
    EXPECT_FALSE(Files::ReadAll(c.path, 1 << 20, &reason));
    EXPECT_EQ(reason, c.reason);
    EXPECT_FALSE(Files::ReadAll(c.path)) << "the unlimited read refuses it too";
    EXPECT_LT(Files::OpenRegular(c.path, nullptr), 0);
  }
}

}  // namespace
}  // namespace velmora::test
