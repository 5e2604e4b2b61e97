// Serial port discovery on Linux: the stable /dev/serial/by-id names udev makes for USB adapters, then
// the kernel's own names, with the USB identity read from sysfs.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/serial.hpp"

namespace lumivar::platform {

namespace {

// A directory that cannot be opened gives an empty list, just as an empty one does, so a system
// without by-id links simply adds nothing. Names keep the order readdir gives them.
std::vector<std::string> directoryNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

// An empty result means the path could not be resolved; callers skip the entry or the sysfs walk
// on it.
std::string realPath(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Takes at most the first 255 bytes of the first line. A missing file and a blank one both give an
// empty string, so callers can probe for attributes that may not exist.
std::string readLine(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "re");
  if (!f) return "";
  char buf[256];
  std::string s;
  if (std::fgets(buf, sizeof buf, f)) s = buf;
  std::fclose(f);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// At least one digit must follow the prefix: "ttyUSB10" passes, "ttyUSB" and "ttyUSBx" do not. The
// size check comes first because all_of is true for an empty range.
bool hasPrefixDigits(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The kernel name of a tty device node ("ttyUSB0" for /dev/ttyUSB0).
std::string kernelName(const std::string& device) {
  auto slash = device.rfind('/');
  return slash == std::string::npos ? device : device.substr(slash + 1);
}

// A ttyS port with no UART behind it reports type 0; the 8250 driver makes several such placeholders.
bool placeholderUART(const std::string& name) {
  // A type that cannot be read comes back empty and does not count as a placeholder, so such a
  // port stays listed.
  std::string type = readLine("/sys/class/tty/" + name + "/type");
  return !type.empty() && type == "0";
}

// Fills the USB identity of a tty from sysfs: the interface's parent device carries idVendor and the
// strings the device reports.
void fillUSBIdentity(SerialPortEntry& entry) {
  std::string name = kernelName(entry.device);
  std::string dir = realPath("/sys/class/tty/" + name + "/device");
  // Climbs one directory per turn until one has an idVendor: from .../1-2/1-2:1.0/ttyUSB0 through
  // 1-2:1.0 to 1-2. The prefix test ends the walk once it has climbed out of /sys/devices.
  while (!dir.empty() && dir.rfind("/sys/devices", 0) == 0) {
    std::string vendor = readLine(dir + "/idVendor");
    if (!vendor.empty()) {
      entry.usbVendorID = vendor;
      entry.usbProductID = readLine(dir + "/idProduct");
      entry.serialNumber = readLine(dir + "/serial");
      std::string manufacturer = readLine(dir + "/manufacturer");
      std::string product = readLine(dir + "/product");
      std::string text = manufacturer;
      // The space goes in only when both strings exist, so a device that reports just a product
      // gets no leading blank.
      if (!product.empty()) text += (text.empty() ? "" : " ") + product;
      if (text.empty()) text = "USB serial device";
      entry.description = text + " (" + entry.usbVendorID + ":" + entry.usbProductID + ")";
      return;
    }
    auto slash = dir.rfind('/');
    if (slash == std::string::npos || slash == 0) break;
    dir.resize(slash);
  }
  // Reached when no parent directory has an idVendor; names other than ttyS keep an empty
  // description.
  if (name.rfind("ttyS", 0) == 0) entry.description = "Built-in serial port";
}

}  // namespace

// By-id links are gathered first because the second pass needs the full set of devices they lead
// to.
std::vector<SerialPortEntry> listSerialPorts(const std::string& devRoot) {
  std::vector<SerialPortEntry> byID;
  std::set<std::string> named;
  std::string byIDDir = devRoot + "/serial/by-id";
  for (const auto& name : directoryNames(byIDDir)) {
    SerialPortEntry entry;
    entry.path = byIDDir + "/" + name;
    if (!checkSerialDevicePath(entry.path)) continue;
    entry.device = realPath(entry.path);
    if (entry.device.empty()) continue;
    fillUSBIdentity(entry);
    entry.byID = true;
    // Holds resolved paths. Two by-id links to one device are both listed, since this set filters
    // only the kernel names below.
    named.insert(entry.device);
    byID.push_back(std::move(entry));
  }
  std::vector<SerialPortEntry> kernel;
  for (const auto& name : directoryNames(devRoot)) {
    if (!hasPrefixDigits(name, "ttyUSB") && !hasPrefixDigits(name, "ttyACM") && !hasPrefixDigits(name, "ttyS")) {
      continue;
    }
    SerialPortEntry entry;
    entry.path = devRoot + "/" + name;
    if (!checkSerialDevicePath(entry.path)) continue;
    entry.device = realPath(entry.path);
    // Compares the resolved device, not the entry's own path: with a by-id link to /dev/ttyUSB0,
    // the plain ttyUSB0 entry is left out.
    if (entry.device.empty() || named.count(entry.device)) continue;
    if (hasPrefixDigits(name, "ttyS") && placeholderUART(kernelName(entry.device))) continue;
    fillUSBIdentity(entry);
    kernel.push_back(std::move(entry));
  }
  byID.insert(byID.end(), kernel.begin(), kernel.end());
  return byID;
}

}  // namespace lumivar::platform
