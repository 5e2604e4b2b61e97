// Serial ports: naming the devices this computer has, and reading one as a cancellable byte stream at a
// chosen speed with 8 data bits, no parity and 1 stop bit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace lumivar::platform {

/** What one read of a serial port gave. */
struct SerialRead {
  size_t bytes = 0;    // bytes placed in the buffer
  bool ended = false;  // the port was closed, unplugged or hung up: nothing more will come
};

/** An open serial port. `read` and `close` may be called from different threads. */
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  /** Waits at most `wait` for bytes. Returns the bytes that arrived (possibly none, when the wait ran
   *  out), `ended` once the device went away or the port was closed, or an error. */
  virtual Result<SerialRead> read(char* buffer, size_t size, std::chrono::milliseconds wait) = 0;
  /** Closes the port and wakes a read in progress. Only the first call acts; later calls return the
   *  first call's result. */
  virtual Status close() = 0;
};

/** One serial device found on this computer. */
struct SerialPortEntry {
  std::string path;         // the name to open: a /dev/serial/by-id link or a kernel device name
  std::string device;       // the kernel device it leads to (/dev/ttyUSB0)
  std::string description;  // what the device says it is (USB manufacturer and product), may be empty
  std::string usbVendorID;  // four hexadecimal digits, USB devices only
  std::string usbProductID;
  std::string serialNumber;
  bool byID = false;  // a /dev/serial/by-id name
};

/** Serial devices under `devRoot` (normally "/dev"), in no particular order: every /dev/serial/by-id
 *  link, and the ttyUSB, ttyACM and real (UART-backed) ttyS devices that no by-id link leads to. USB
 *  identity comes from sysfs. */
std::vector<SerialPortEntry> listSerialPorts(const std::string& devRoot = "/dev");

/** Checks, without opening it, that `path` is absolute and leads (through any symbolic links) to a
 *  terminal character device. The error explains what the path is instead. */
Status checkSerialDevicePath(const std::string& path);

/** True when something (anything) is at `path`, following symbolic links. */
bool pathExists(const std::string& path);

/** Opens a terminal device for reading and writing at `baud` (one of 4800, 9600, 19200, 38400, 57600,
 *  115200), raw, 8N1, with DTR and RTS raised, exclusively (another program holding the port makes the
 *  open fail). Input that was waiting before the open is discarded. */
Result<std::unique_ptr<SerialPort>> openSerialPort(const std::string& path, int64_t baud);

}  // namespace lumivar::platform
