// File operations whose safe form depends on the operating system: private folders, whole-file
// replacement, and the append-only diagnostic log.
#pragma once

#include <cstdio>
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
 *  written more than `minAgeSeconds` ago; links and other users' files stay. Returns how many went. */
int removeOwnStaleFiles(const std::string& dir, const std::string& prefix, int minAgeSeconds);

/** Permission bits of `path`, or -1 when it cannot be read. */
int fileMode(const std::string& path);

}  // namespace lumivar::platform
