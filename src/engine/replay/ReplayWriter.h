#pragma once
// Writing replay files: as a run goes, or whole.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/replay/ReplayFile.h"

namespace velmora::replay {

// Writes a replay file as the run goes: the header at once, the body compressed as it comes,
// and at Close the header's fixed part again. What was flushed survives a crash.
class Writer {
 public:
  Writer() = default;
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Answers false (with the reason) when the file cannot be made.
  bool Open(const std::string& path, const Header& header, std::string* why);
  bool IsOpen() const { return fd_ >= 0; }
  BodyEncoder& body() { return body_; }
  // Compresses what the encoder holds; sync also writes it all out, so a reader gets it.
  void Push(bool sync);
  // Ends the body and writes the fixed part of the header anew.
  void Close(const Header& header);
  // Bytes on disk so far.
  std::uint64_t Written() const { return written_; }

 private:
  void Deflate(int flush);
  void Write(const char* p, size_t n);
  int fd_ = -1;
  bool failed_ = false;
  void* zs_ = nullptr;  // z_stream
  BodyEncoder body_;
  std::string out_;
  std::uint64_t written_ = 0;
};

// A whole file's bytes in one go, and a body's (tests, tools).
std::string Encode(const Recording& r);
std::string Compress(std::string_view raw);

}  // namespace velmora::replay
