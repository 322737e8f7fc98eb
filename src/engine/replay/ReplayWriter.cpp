/*
 * Turns encoded records into a compressed replay file, step by step for a running game or whole in
 * memory. In Writer, records gather in body_, Deflate moves them compressed into out_, and Write
 * puts them on disk. Open must succeed before Push has an effect, and Close finishes the stream
 * before it patches the header. After a failed write, failed_ stops the later ones.
 */
#include "engine/replay/ReplayWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace velmora::replay {

// Dropping an open Writer frees zlib's state and the descriptor but does not finish the stream, so
// the header on disk keeps its first values.
Writer::~Writer() {
  if (zs_) {
    deflateEnd(static_cast<z_stream*>(zs_));
    delete static_cast<z_stream*>(zs_);
  }
  if (fd_ >= 0) ::close(fd_);
}

bool Writer::Open(const std::string& path, const Header& header, std::string* why) {
  // O_EXCL makes an existing file an error, so an earlier replay is not overwritten.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  auto* zs = new z_stream{};
  // Level 6 and a small window: the records repeat over short distances.
  if (deflateInit2(zs, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    delete zs;
    if (why) *why = "zlib could not start";
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  zs_ = zs;
  const std::string head = EncodeHeader(header);
  Write(head.data(), head.size());
  return !failed_;
}

void Writer::Write(const char* p, size_t n) {
  while (n > 0 && !failed_) {
    ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      failed_ = true;  // a full disk costs the replay, never the game
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
    written_ += static_cast<std::uint64_t>(w);
  }
}

void Writer::Deflate(int flush) {
  auto* zs = static_cast<z_stream*>(zs_);
  std::string& in = body_.bytes();
  zs->next_in = reinterpret_cast<Bytef*>(in.data());
  zs->avail_in = static_cast<uInt>(in.size());
  char chunk[16384];
  // A full chunk may mean zlib has more to give, so the loop runs until a chunk comes back with
  // room left and the input is used up.
  do {
    zs->next_out = reinterpret_cast<Bytef*>(chunk);
    zs->avail_out = sizeof chunk;
    deflate(zs, flush);
    out_.append(chunk, sizeof chunk - zs->avail_out);
  } while (zs->avail_out == 0 || zs->avail_in > 0);
  in.clear();
}

void Writer::Push(bool sync) {
  if (fd_ < 0) return;
  Deflate(sync ? Z_SYNC_FLUSH : Z_NO_FLUSH);
  if (sync || out_.size() >= 65536) {
    Write(out_.data(), out_.size());
    out_.clear();
  }
}

void Writer::Close(const Header& header) {
  if (fd_ < 0) return;
  Deflate(Z_FINISH);
  Write(out_.data(), out_.size());
  out_.clear();
  const std::string head = EncodeHeader(header);
  // The fixed part sits right after the magic, the version and the size, at the same place.
  if (!failed_) {
    // 8 bytes of magic, 2 of version and 4 of size make 14. pwrite overwrites the 18 bytes there
    // without moving the file position.
    const size_t at = sizeof kMagic + 6;
    const std::string fixed = head.substr(at, 18);
    if (::pwrite(fd_, fixed.data(), fixed.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(fixed.size()))
      failed_ = true;
  }
  ::close(fd_);
  fd_ = -1;
}

std::string Encode(const Recording& r) {
  BodyEncoder body;
  body.Files(r.files);
  // The digests must be in frame order: one index walks them and adds those of a frame after its
  // records.
  size_t digest = 0;
  for (size_t i = 0; i < r.frames.size(); ++i) {
    const Frame& f = r.frames[i];
    body.BeginFrame(f.dt);
    for (std::uint32_t k = 0; k < f.recordCount; ++k)
      std::visit([&body](const auto& rec) { body.Add(rec); }, r.records[f.firstRecord + k]);
    while (digest < r.digests.size() && r.digests[digest].frame == i) body.Add(r.digests[digest++]);
  }
  return EncodeHeader(r.header) + Compress(body.bytes());
}

std::string Compress(std::string_view raw) {
  std::string packed;
  z_stream zs{};
  deflateInit(&zs, 6);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  zs.avail_in = static_cast<uInt>(raw.size());
  char chunk[16384];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = deflate(&zs, Z_FINISH);
    packed.append(chunk, sizeof chunk - zs.avail_out);
  } while (rc != Z_STREAM_END);
  deflateEnd(&zs);
  return packed;
}

}  // namespace velmora::replay
