// Serial ports on Linux: termios on the tty device, poll for reads with an eventfd to wake them on close.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/serial.hpp"

namespace lumivar::platform {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

// Character-device majors of terminals (Linux devices.txt): virtual consoles and 8250 UARTs (4), tty,
// console and ptmx (5), Unix98 pty slaves (136-143), USB ACM modems (166), USB serial adapters (188),
// low-density serial ports (204). Used when sysfs cannot tell.
bool terminalMajor(unsigned major) {
  return major == 4 || major == 5 || (major >= 136 && major <= 143) || major == 166 || major == 188 || major == 204;
}

bool isTerminalDevice(dev_t rdev) {
  unsigned maj = major(rdev);
  unsigned min = minor(rdev);
  if (terminalMajor(maj)) return true;
  char link[PATH_MAX];
  std::string node = "/sys/dev/char/" + std::to_string(maj) + ":" + std::to_string(min) + "/subsystem";
  ssize_t n = ::readlink(node.c_str(), link, sizeof link - 1);
  if (n <= 0) return false;
  std::string target(link, static_cast<size_t>(n));
  return target.size() >= 4 && target.compare(target.size() - 4, 4, "/tty") == 0;
}

// Terminals a GPS port must never be: /dev/tty (5:0), /dev/console (5:1), /dev/ptmx (5:2), the
// virtual consoles /dev/tty0-63 (4:0-63), and the terminal this program runs in (its controlling
// terminal and any terminal on its standard streams). Opening one would set the operator's own
// terminal to raw mode at the receiver's speed.
bool isConsoleOrOwnTerminal(dev_t rdev) {
  unsigned maj = major(rdev);
  unsigned min = minor(rdev);
  if (maj == 5 && min <= 2) return true;
  if (maj == 4 && min < 64) return true;
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat st {};
    if (::isatty(fd) && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == rdev) return true;
  }
  // The controlling terminal: field 7 (tty_nr) of /proc/self/stat, after the command name in brackets.
  char buf[1024];
  int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return false;
  buf[n] = '\0';
  const char* rest = std::strrchr(buf, ')');
  if (!rest) return false;
  char state = 0;
  long ppid = 0, pgrp = 0, session = 0, ttyNr = 0;
  if (std::sscanf(rest + 1, " %c %ld %ld %ld %ld", &state, &ppid, &pgrp, &session, &ttyNr) != 5 || ttyNr == 0) {
    return false;
  }
  auto nr = static_cast<unsigned long>(ttyNr);
  unsigned ctMajor = (nr >> 8) & 0xfff;
  unsigned ctMinor = (nr & 0xff) | ((nr >> 12) & 0xfff00);
  return ctMajor == maj && ctMinor == min;
}

speed_t speedFor(int64_t baud) {
  switch (baud) {
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

class LinuxSerialPort final : public SerialPort {
 public:
  LinuxSerialPort(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}
  ~LinuxSerialPort() override { (void)close(); }

  Result<SerialRead> read(char* buffer, size_t size, std::chrono::milliseconds wait) override {
    {
      std::lock_guard lock(mu_);
      if (closed_) return SerialRead{0, true};
      ++readers_;
    }
    auto result = readOpen(buffer, size, wait);
    {
      std::lock_guard lock(mu_);
      --readers_;
    }
    idle_.notify_all();
    return result;
  }

  Status close() override {
    std::unique_lock lock(mu_);
    if (closed_) return closeResult_;
    closed_ = true;
    uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    // The descriptors stay open until no read uses them, so a number reused by another open can never
    // be polled or read by mistake.
    idle_.wait(lock, [this] { return readers_ == 0; });
    (void)::ioctl(fd_, TIOCNXCL);
    if (::close(fd_) != 0) closeResult_ = Error{"close serial port: " + errnoText(errno)};
    ::close(wakeFd_);
    fd_ = -1;
    wakeFd_ = -1;
    return closeResult_;
  }

 private:
  Result<SerialRead> readOpen(char* buffer, size_t size, std::chrono::milliseconds wait) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    int timeout = static_cast<int>(std::max<int64_t>(0, wait.count()));
    int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) return SerialRead{};
      return Error{"poll serial port: " + errnoText(errno)};
    }
    if (fds[1].revents != 0) return SerialRead{0, true};
    if (ready == 0) return SerialRead{};
    if (fds[0].revents & POLLNVAL) return SerialRead{0, true};
    // Read even on POLLHUP: what the device sent before it went away is still worth having.
    ssize_t n = ::read(fd_, buffer, size);
    if (n > 0) return SerialRead{static_cast<size_t>(n), false};
    if (n == 0) return SerialRead{0, true};  // hung up
    int err = errno;
    if (err == EAGAIN || err == EINTR) {
      if (fds[0].revents & (POLLHUP | POLLERR)) return SerialRead{0, true};
      return SerialRead{};
    }
    if (err == EIO) return SerialRead{0, true};  // unplugged, or the other end of a pty closed
    return Error{"read serial port: " + errnoText(err)};
  }

  std::mutex mu_;
  std::condition_variable idle_;
  int readers_ = 0;
  bool closed_ = false;
  Status closeResult_;
  int fd_;
  int wakeFd_;
};

}  // namespace

bool pathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The refusals name the rule a port breaks and never what is at the path: whoever may try a port
// name must not learn from the answer whether a file exists or what it is.
Status checkSerialDevicePath(const std::string& path) {
  if (path.empty() || path.front() != '/') return Error{path + " is not an absolute device path"};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode) || !isTerminalDevice(st.st_rdev)) {
    return Error{path + " is not a serial device"};
  }
  if (isConsoleOrOwnTerminal(st.st_rdev))
    return Error{path + " is a console or this program's own terminal, not a serial port"};
  return {};
}

Result<std::unique_ptr<SerialPort>> openSerialPort(const std::string& path, int64_t baud) {
  speed_t speed = speedFor(baud);
  if (speed == B0) return Error{"unsupported serial speed " + std::to_string(baud)};
  if (auto st = checkSerialDevicePath(path); !st) return Error{"open " + path + ": " + st.message()};
  // Non-blocking, so that a port whose carrier line is down does not hold the open; CLOCAL follows.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (err == EBUSY) return Error{"open " + path + ": the port is in use by another program"};
    return Error{"open " + path + ": " + errnoText(err)};
  }
  auto fail = [fd](std::string message) -> Result<std::unique_ptr<SerialPort>> {
    ::close(fd);
    return Error{std::move(message)};
  };
  // The path was checked before the open; check what was actually opened, in case it changed between.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(fd) || isConsoleOrOwnTerminal(st.st_rdev)) {
    return fail("open " + path + ": not a serial device");
  }
  // The advisory lock is what keeps two programs (or this program's connection and its detection) off
  // one port: TIOCEXCL alone does not stop root. Taken first, so a port someone holds is left untouched.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EWOULDBLOCK) return fail("open " + path + ": the port is in use by another program");
    return fail("open " + path + ": " + errnoText(err));
  }
  (void)::ioctl(fd, TIOCEXCL);

  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return fail("configure " + path + ": " + errnoText(errno));
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | CRTSCTS);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // One byte satisfies a read, so a read that returns nothing means the line hung up.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) {
    return fail("configure " + path + ": " + errnoText(errno));
  }
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return fail("apply serial settings to " + path + ": " + errnoText(errno));

  // Many receivers are powered or enabled through these lines; a port without them (a pty) says no.
  int lines = TIOCM_DTR | TIOCM_RTS;
  (void)::ioctl(fd, TIOCMBIS, &lines);
  (void)::tcflush(fd, TCIFLUSH);

  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return fail("open " + path + ": " + errnoText(errno));
  return std::unique_ptr<SerialPort>(new LinuxSerialPort(fd, wake));
}

}  // namespace lumivar::platform
