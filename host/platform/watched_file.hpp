// Reading a file another program keeps writing (a logger's ADIF log): its identity and change stamp,
// and its whole content when, and only when, it is a regular file of bounded size. A FIFO, a device
// or a socket put where the file was is refused without blocking on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/result.hpp"

namespace lumivar::platform {

struct fileStamp {
  bool regular = false;
  uint64_t size = 0;
  int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
  uint64_t device = 0;
  uint64_t inode = 0;  // with device: a replaced file is a changed file even with equal size and time

  bool operator==(const fileStamp&) const = default;
};

/** The stamp of `path` (links followed); errors read "stat PATH: reason". */
Result<fileStamp> statFile(const std::string& path);

/** The whole content of the regular file at `path`, at most `maxBytes`: "PATH is not a regular file",
 *  "PATH is larger than N bytes" (also when it grows past that while being read), or the system's
 *  open or read error. */
Result<std::string> readRegularFile(const std::string& path, size_t maxBytes);

}  // namespace lumivar::platform
