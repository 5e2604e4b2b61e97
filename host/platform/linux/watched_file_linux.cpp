/*
 * Takes a stamp of a file's metadata, and reads a whole regular file under a size limit. The read
 * checks the opened descriptor, then uses the reported size only to reject early and to size the
 * buffer. The loop goes on to the end of the file and the limit is applied again to what was
 * really read, so a file that grows meanwhile is still caught.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/watched_file.hpp"

namespace lumivar::platform {

namespace {

Error sysError(const std::string& what, const std::string& path, int err) {
  return Error{what + " " + path + ": " + std::strerror(err)};
}

fileStamp stampOf(const struct stat& st) {
  fileStamp s;
  s.regular = S_ISREG(st.st_mode);
  s.size = static_cast<uint64_t>(st.st_size);
  // Widened before multiplying so the product is computed in 64 bits; 5 s and 20 ns give
  // 5000000020.
  s.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  return s;
}

Error tooLarge(const std::string& path, size_t maxBytes) {
  return Error{path + " is larger than " + std::to_string(maxBytes) + " bytes"};
}

}  // namespace

Result<fileStamp> statFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return sysError("stat", path, errno);
  return stampOf(st);
}

Result<std::string> readRegularFile(const std::string& path, size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The kind is checked on
  // the descriptor itself, so a swap between an earlier stat and this open changes nothing.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return sysError("open", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, because close may overwrite errno.
    int err = errno;
    ::close(fd);
    return sysError("stat", path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error{path + " is not a regular file"};
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return tooLarge(path, maxBytes);
  }
  std::string out;
  // The spare byte lets the end of the file show without growing the buffer: a 10-byte file gets
  // 11 bytes, and the second read returns 0.
  out.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      if (out.size() > maxBytes) break;
      // Growth stops at one byte over the limit, enough to prove the file too large: with a limit
      // of 100, at most 101 bytes are read.
      out.resize(std::min(out.size() * 2, maxBytes + 1));
    }
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return sysError("read", path, err);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got > maxBytes) return tooLarge(path, maxBytes);
  out.resize(got);
  return out;
}

}  // namespace lumivar::platform
