// Stand-ins for serial devices in tests: a pseudo-terminal pair (the terminal end has a real device
// name that port checks accept), and a FIFO, which must be refused as a port.
#pragma once

#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace lumivar::testing {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    char name[256];
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) path_ = name;
  }
  ~PseudoTerminal() {
    closeMaster();
    closeTerminalEnd();
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  /** The terminal end's device name (/dev/pts/N); empty when no pair could be made. */
  const std::string& path() const { return path_; }
  /** The controlling end: it reads the settings the terminal end was given and writes what a device sends. */
  int master() const { return master_; }
  /** Writes bytes as the device would send them; true when all were written. */
  bool send(const std::string& bytes) const {
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  /** Closing the controlling end hangs the terminal up, as unplugging a USB adapter does. */
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  /** Drops this object's own descriptor on the terminal end, so only the tested reader holds it. */
  void closeTerminalEnd() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

/** Makes a FIFO at `path`; true on success. */
inline bool makeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

}  // namespace lumivar::testing
