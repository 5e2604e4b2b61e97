// Naming the receiver's serial port and listing the ports this computer has.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "platform/serial.hpp"

namespace lumivar {

/** Where serial devices are looked for: "/dev", or LUMIVAR_TEST_SERIAL_ROOT when set (tests put links
 *  to pseudo-terminals there). Read once. */
const std::string& serialDeviceRoot();

/**
 * The port to open for an operator's text. An absolute path must lead (symbolic links included) to a
 * serial device and is kept as written, so a /dev/serial/by-id name survives a replug. "COMn" from a
 * configuration written on Windows becomes the n-th built-in port (/dev/ttyS(n-1)) when that exists.
 * Errors: "choose a serial device ...", "invalid COM port", or what the path is instead of a serial
 * device. With `allowAbsent`, a path under the device folder that does not exist right now (a receiver
 * that is unplugged while its settings are saved) is kept as written.
 */
Result<std::string> normalizeGPSPort(const std::string& text, bool allowAbsent = false);

/** The serial ports present: /dev/serial/by-id names first, then the kernel names no by-id name leads
 *  to, each group in natural order (ttyUSB2 before ttyUSB10). */
std::vector<platform::SerialPortEntry> listGPSPorts(const std::string& devRoot = serialDeviceRoot());

/** How the GPS subsystem reaches devices; tests replace the members with stand-ins. */
struct gpsAccess {
  std::function<Result<std::shared_ptr<platform::SerialPort>>(const std::string& port, int64_t baud)> open;
  std::function<Result<std::vector<platform::SerialPortEntry>>()> list;
};

/** The real serial ports. */
gpsAccess serialGPSAccess();

/** Durations of supervision and detection; the defaults are the product's, LUMIVAR_TEST_TIMINGS
 *  shortens them in tests. */
struct gpsTimings {
  std::chrono::milliseconds reconnectFirst{500};  // delay before the first reopening, doubled per attempt
  std::chrono::milliseconds reconnectMax{5000};   // the longest delay between reopenings
  std::chrono::milliseconds detectLimit{30000};   // the whole detection
  std::chrono::milliseconds detectTry{2200};      // one port at one speed
  std::chrono::milliseconds readWait{750};        // longest wait of one read, so cancellation is prompt
};

}  // namespace lumivar
