#pragma once
// Where replays live and what a run keeps of them: the folder ($XDG_STATE_HOME/velmora/replays),
// a file per run named by its start ("velmora-20240310-235930-4242.replay"), the newest runs
// within a count and a size, and the pieces of the machine a recording notes so that a playback
// elsewhere meets the same (the data folder's files, the time zone, the language).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/replay/ReplayFile.h"

namespace velmora::replay {

inline constexpr const char* kExtension = ".replay";
inline constexpr int kKeptRuns = 20;
inline constexpr std::uint64_t kKeptBytes = 50ull << 20;

class ReplayStore {
 public:
  // $XDG_STATE_HOME/velmora/replays, else ~/.local/state/velmora/replays; empty without either.
  static std::string DefaultDir();
  // A new file's name in dir for a run starting now.
  static std::string NewPath(const std::string& dir);
  // Removes the oldest replays in dir until at most keep are left and they hold at most bytes
  // together; the file named by spare is never removed (the run's own, still being written).
  static void Prune(const std::string& dir, const std::string& spare, int keep = kKeptRuns,
                    std::uint64_t bytes = kKeptBytes);
  // The newest replay in dir.
  static std::optional<std::string> Newest(const std::string& dir);

  // The data folder's files as they are now, for a playback to start from: small regular files,
  // no temporaries.
  static std::vector<FileCopy> Snapshot(const std::string& dataDir);
  // A fresh folder of its own under the temporary folder with the files in it; empty when it
  // cannot be made. Remove() takes it away again.
  static std::string Restore(const std::vector<FileCopy>& files, std::string* why);
  static void Remove(const std::string& dir);

  // The local time zone as TZ names it ("Europe/Berlin"), or empty when the machine does not say.
  static std::string TimeZone();
  // The language settings that are set, in a fixed order.
  static std::vector<std::pair<std::string, std::string>> Language();
  // This binary's GNU build id in hex, or "unknown".
  static std::string BuildId();
};

}  // namespace velmora::replay
