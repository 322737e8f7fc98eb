#pragma once
// Files in the persistent data folder, written so that no crash leaves a torn file.
#include <optional>
#include <string>

namespace velmora {

class Files {
 public:
  // The persistent data folder (save file, preferences); created on first use.
  static const std::string& DataDir();
  static void SetDataDir(const std::string& dir);
  static std::string DataPath(const std::string& fileName);

  // Only regular files are read: a FIFO, a device or a folder is refused without waiting on it.
  static std::optional<std::string> ReadAll(const std::string& path);
  // The same, refusing a file above maxBytes before reading it; the reason follows the file's
  // name ("cannot be read", "is not a regular file", "is larger than N bytes").
  static std::optional<std::string> ReadAll(const std::string& path, size_t maxBytes, std::string* reason);
  // A descriptor of a regular file opened for reading, or -1 with the reason as above. The
  // caller closes it.
  static int OpenRegular(const std::string& path, std::string* reason);
  // Writes a temporary file in the same folder, flushes it to disk, renames it over the
  // target and flushes the folder. Answers false (and logs) on any failure, leaving the
  // old file as it was.
  static bool WriteAtomic(const std::string& path, const std::string& bytes);
  // The first of path + suffix, path + suffix + ".1", ".2", ... that does not exist yet.
  static std::string FreeAsideName(const std::string& path, const std::string& suffix);
  // Renames a damaged file to FreeAsideName(path, suffix), so that copies set aside earlier are
  // kept. Answers the new name, or nothing (logged) when the file could not be moved.
  static std::optional<std::string> MoveAside(const std::string& path, const std::string& suffix);
  // Removes the temporary files that WriteAtomic left in a folder when its process died
  // mid-write (".NAME.PID.tmp" whose process is gone). Answers how many went.
  static int RemoveStaleTemporaries(const std::string& dir);
  static bool Exists(const std::string& path);
  // A base folder of the XDG rules: the variable's value when it is an absolute path (a relative
  // one is ignored, as the rules say), else $HOME/homeFallback, else empty.
  static std::string XdgBase(const char* variable, const char* homeFallback);
  static bool MakeDirs(const std::string& dir);
};

}  // namespace velmora
