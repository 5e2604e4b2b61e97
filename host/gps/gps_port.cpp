/*
 * Turns what an operator typed into a serial device path and supplies the real functions for
 * listing and opening ports. normalizeGPSPort takes an absolute path or a Windows COM name and
 * checks either against the devices present. serialGPSAccess bundles opening and listing into the
 * gpsAccess value that the rest of the GPS code calls through, which lets tests put in their own.
 */
#include "gps/gps_port.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/text.hpp"
#include "gps/gps_text.hpp"
#include "integrations/utf8_text.hpp"

namespace lumivar {

namespace {

constexpr const char* kChooseDevice =
    "choose a serial device: a path such as /dev/ttyUSB0, /dev/ttyACM0 or a /dev/serial/by-id name";

// The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 and count as a control
// character.
bool hasControlCharacter(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The number of "COMn" (1..999), as Windows names ports; leading zeros are allowed.
Result<int> comPortNumber(const std::string& upper) {
  std::string digits = upper.substr(3);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return Error{"invalid COM port"};
  }
  // Zeros go before the length check, so "COM007" gives 7. For "000" the search returns npos,
  // which min turns into the full length, leaving nothing and thus an error.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  // At most three digits remain, so stoi cannot overflow.
  if (digits.empty() || digits.size() > 3) return Error{"invalid COM port"};
  return std::stoi(digits);
}

}  // namespace

const std::string& serialDeviceRoot() {
  // The variable is read once, on the first call; setting it later has no effect.
  static const std::string root = [] {
    const char* v = std::getenv("LUMIVAR_TEST_SERIAL_ROOT");
    return std::string(v && *v ? v : "/dev");
  }();
  return root;
}

Result<std::string> normalizeGPSPort(const std::string& text, bool allowAbsent) {
  std::string port = trimSpace(text);
  if (port.empty() || hasControlCharacter(port)) return Error{kChooseDevice};
  if (port.front() == '/') {
    if (auto st = platform::checkSerialDevicePath(port); !st) {
      // Only a path that is missing, lies under the device root and has no "/../" in it may be
      // kept; an existing file of the wrong kind is still refused.
      bool underDevices = port.rfind(serialDeviceRoot() + "/", 0) == 0 && port.find("/../") == std::string::npos;
      if (allowAbsent && underDevices && !platform::pathExists(port)) return port;
      return Error{st.message()};
    }
    return port;
  }
  std::string upper = port;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.rfind("COM", 0) != 0 || upper == "COM") return Error{kChooseDevice};
  auto n = comPortNumber(upper);
  if (!n) return Error{n.message()};
  // A configuration brought over from Windows: COM1 is the first built-in port.
  std::string device = serialDeviceRoot() + "/ttyS" + std::to_string(*n - 1);
  // COM3, for instance, is looked up as /dev/ttyS2.
  if (!platform::checkSerialDevicePath(device)) {
    return Error{"COM" + std::to_string(*n) + " has no counterpart on this computer (" + device + " is missing); " +
                 kChooseDevice};
  }
  return device;
}

std::vector<platform::SerialPortEntry> listGPSPorts(const std::string& devRoot) {
  auto ports = platform::listSerialPorts(devRoot);
  std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) {
    // Ports with a by-id name come first.
    if (a.byID != b.byID) return a.byID;
    return naturalLess(a.path, b.path);
  });
  for (auto& p : ports) {
    // These texts go into JSON replies, and nlohmann's dump throws on invalid UTF-8 by default.
    p.description = validUTF8(p.description);
    p.serialNumber = validUTF8(p.serialNumber);
  }
  return ports;
}

gpsAccess serialGPSAccess() {
  gpsAccess access;
  access.open = [](const std::string& port, int64_t baud) -> Result<std::shared_ptr<platform::SerialPort>> {
    auto opened = platform::openSerialPort(port, baud);
    if (!opened) return Error{opened.message()};
    return std::shared_ptr<platform::SerialPort>(std::move(*opened));
  };
  access.list = []() -> Result<std::vector<platform::SerialPortEntry>> { return listGPSPorts(); };
  return access;
}

}  // namespace lumivar
