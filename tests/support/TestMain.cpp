#include <gtest/gtest.h>

#include "engine/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests capture log lines; the console copy is noise unless asked for.
  if (!std::getenv("VELMORA_TEST_LOG")) velmora::Log::SetStderr(false);
  return RUN_ALL_TESTS();
}
