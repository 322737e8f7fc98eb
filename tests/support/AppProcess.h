#pragma once
// The game binary run by a test, its default data and state folders (log, replays) inside the
// test's own folder.
#include <algorithm>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "support/Process.h"

namespace velmora::test {

class AppProcess : public EngineTest {
 protected:
  std::vector<std::string> Env() const {
    return {"XDG_DATA_HOME=" + DataDir() + "/xdg-data", "XDG_STATE_HOME=" + DataDir() + "/xdg-state"};
  }
  ChildProcess::Result Run(std::vector<std::string> args, double timeout = 120) {
    ChildProcess p(std::move(args), DataDir(), Env());
    EXPECT_TRUE(p.Started());
    return p.Wait(timeout);
  }
  static int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }
};

}  // namespace velmora::test
