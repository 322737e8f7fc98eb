// One libFuzzer target: built once per check in FuzzChecks.h, with VELMORA_FUZZ_CHECK naming it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  velmora::fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = velmora::fuzz::VELMORA_FUZZ_CHECK({reinterpret_cast<const char*>(data), size});
  if (!failure.empty()) {
    std::fprintf(stderr, "velmora fuzz check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
