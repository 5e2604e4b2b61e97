// File operations whose safe form depends on the operating system: private folders, whole-file
// replacement, and the append-only diagnostic log.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace lumivar::platform {

/** Creates `dir` and its missing parents with permission bits `mode`. An existing `dir` must be a folder
 *  owned by this user; when it is, it is left as it is. */
Status ensureDir(const std::string& dir, unsigned mode);

/** Replaces `path` whole: writes a temporary file in the same folder, flushes it to disk, sets `mode`,
 *  renames it over `path` and flushes the folder. A crash never leaves a truncated file behind. */
Status writeFileAtomic(const std::string& path, std::string_view data, unsigned mode);

/** Opens `path` for appending, creating it with permission bits 0600. Refuses links and files that
 *  belong to another user. The caller owns the returned stream. */
Result<std::FILE*> openPrivateAppend(const std::string& path);

/** Removes the regular files of this user in `dir` whose names begin with `prefix` and that were last
 *  written more than `minAgeSeconds` ago, or whose writer (the process id the temporary-file writers
 *  put after the prefix) no longer runs, whatever their age; links and other users' files stay.
 *  Returns how many went. */
int removeOwnStaleFiles(const std::string& dir, const std::string& prefix, int minAgeSeconds);

/** Permission bits of `path`, or -1 when it cannot be read. */
int fileMode(const std::string& path);

/** A file made under a name no other file has (`prefix` followed by six random characters) with
 *  permission bits `mode`, written in pieces. Until finish() succeeds and keep() is called, the
 *  file is removed when this object goes away, so a failed write leaves nothing behind. */
class UniqueFile {
 public:
  static Result<std::unique_ptr<UniqueFile>> create(const std::string& prefix, unsigned mode);
  ~UniqueFile();
  UniqueFile(const UniqueFile&) = delete;
  UniqueFile& operator=(const UniqueFile&) = delete;

  const std::string& path() const { return path_; }
  /** Appends the bytes. */
  Status write(std::string_view data);
  /** Flushes the contents to disk and closes the file. */
  Status finish();
  /** The file stays when this object goes away (after it was renamed elsewhere, for example). */
  void keep() { keep_ = true; }

 private:
  UniqueFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
  bool keep_ = false;
};

/** Flushes the folder's entries (renames and removals in it) to disk. Failures are ignored: the data
 *  itself is already on disk. */
void syncFolder(const std::string& dir);

}  // namespace lumivar::platform
