/*
 * The writers here create a file under a temporary name, set its mode, write, fsync and close it
 * before it takes its final name. writeFileAtomic does the whole sequence including the rename,
 * while UniqueFile leaves the rename and keep() to its caller. Both put the process id into the
 * temporary name, and removeOwnStaleFiles reads it back to recognise leftovers of writers that no
 * longer run.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/files.hpp"

namespace lumivar::platform {

namespace {

// Temporary files carry the writer's process id ("<pid>-" before their random part), so that a file
// left by a writer killed mid-save can be told from one another running process is still writing.
std::string ownerTag() { return std::to_string(::getpid()) + "-"; }

// The process id at the start of `rest` ("1234-…"), or 0 when it has none.
pid_t ownerOf(std::string_view rest) {
  size_t dash = rest.find('-');
  // At most nine digits are accepted, so the value fits a 32-bit pid_t. "1234-ab" builds up 1, 12,
  // 123, 1234, while "-ab" and "ab" give 0.
  if (dash == 0 || dash == std::string_view::npos || dash > 9) return 0;
  pid_t pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

Error sysError(const std::string& what, const std::string& path, int err) {
  return Error{what + " " + path + ": " + std::strerror(err)};
}

std::string parentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Status writeAll(int fd, std::string_view data, const std::string& path) {
  size_t done = 0;
  while (done < data.size()) {
    // A write may take fewer bytes than asked: if 4 of 10 go out, done becomes 4 and the next call
    // sends the other 6.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return sysError("write", path, errno);
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

Status ensureDir(const std::string& dir, unsigned mode) {
  if (dir.empty()) return Error{"empty folder path"};
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return Error{"not a folder: " + dir};
    if (st.st_uid != ::geteuid()) return Error{"folder " + dir + " belongs to another user"};
    return {};
  }
  std::string parent = parentOf(dir);
  // The recursion ends at an existing parent, or at "/" and ".", which are their own parent.
  // Missing parents get the same mode as the folder.
  if (parent != dir && ::access(parent.c_str(), F_OK) != 0) {
    if (auto st2 = ensureDir(parent, mode); !st2) return st2;
  }
  // EEXIST is accepted because another process may create the folder between the stat above and
  // this call.
  if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return sysError("mkdir", dir, errno);
  // mkdir applies the umask; set the bits we asked for exactly.
  if (::chmod(dir.c_str(), mode) != 0) return sysError("chmod", dir, errno);
  return {};
}

Status writeFileAtomic(const std::string& path, std::string_view data, unsigned mode) {
  // A rename replaces its target in one step only within one file system, so the temporary file
  // sits beside `path`.
  std::string tmpl = path + ".tmp-" + ownerTag() + "XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return sysError("create temporary file for", path, errno);
  // The Status argument is built before this runs, so close and unlink cannot overwrite the errno
  // it reports.
  auto fail = [&](Status st) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return st;
  };
  if (::fchmod(fd, mode) != 0) return fail(sysError("chmod", tmpl, errno));
  if (auto st = writeAll(fd, data, tmpl); !st) return fail(st);
  if (::fsync(fd) != 0) return fail(sysError("fsync", tmpl, errno));
  // fail is not used from here on, because it would close the descriptor a second time.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    return sysError("close", tmpl, err);
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    return sysError("rename", path, err);
  }
  int dfd = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

Result<std::FILE*> openPrivateAppend(const std::string& path) {
  // O_NONBLOCK: opening a FIFO for writing would otherwise wait for a reader for ever. The checks
  // below refuse anything but a regular file of this user before a byte is written.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return sysError("open", path, errno);
  struct stat st {};
  // Checking the open descriptor rather than the path means the file examined is the one written,
  // even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return Error{"refusing to write " + path + ": not a regular file of this user"};
  }
  if (int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  std::FILE* f = ::fdopen(fd, "a");
  if (!f) {
    int err = errno;
    ::close(fd);
    return sysError("fdopen", path, err);
  }
  return f;
}

int removeOwnStaleFiles(const std::string& dir, const std::string& prefix, int minAgeSeconds) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  time_t now = ::time(nullptr);
  while (struct dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    bool ownerGone = false;
    if (auto owner = ownerOf(name.substr(prefix.size())); owner > 0 && owner != ::getpid()) {
      // Signal 0 delivers nothing and only probes. ESRCH means no such process; EPERM would mean
      // one exists under another user, so the file then counts as owned.
      ownerGone = ::kill(owner, 0) != 0 && errno == ESRCH;
    }
    // With minAgeSeconds 60 and no dead owner, a file aged 60 seconds stays and one aged 61 goes.
    if (!ownerGone && now - st.st_mtime <= minAgeSeconds) continue;
    if (::unlinkat(::dirfd(d), e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

Result<std::unique_ptr<UniqueFile>> UniqueFile::create(const std::string& prefix, unsigned mode) {
  std::string tmpl = prefix + ownerTag() + "XXXXXX";
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return sysError("create", prefix, errno);
  if (::fchmod(fd, mode) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(tmpl.c_str());
    return sysError("chmod", tmpl, err);
  }
  return std::unique_ptr<UniqueFile>(new UniqueFile(fd, tmpl));
}

// finish() alone does not preserve the file; without keep() it is unlinked here even after a
// successful flush.
UniqueFile::~UniqueFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!keep_) ::unlink(path_.c_str());
}

Status UniqueFile::write(std::string_view data) {
  if (fd_ < 0) return Error{"write " + path_ + ": file is closed"};
  return writeAll(fd_, data, path_);
}

Status UniqueFile::finish() {
  if (fd_ < 0) return Error{"close " + path_ + ": file is closed"};
  if (::fsync(fd_) != 0) return sysError("fsync", path_, errno);
  int fd = fd_;
  // Cleared before close so that the destructor cannot close the same number again, which another
  // open may have reused by then.
  fd_ = -1;
  if (::close(fd) != 0) return sysError("close", path_, errno);
  return {};
}

void syncFolder(const std::string& dir) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

int fileMode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
  return static_cast<int>(st.st_mode & 07777);
}

}  // namespace lumivar::platform
