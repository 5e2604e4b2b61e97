// The computer's network interfaces and their addresses, as the operating system reports them. Which
// of them may carry the shack-network listener is decided above this layer.
#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"

namespace lumivar::platform {

/** One address of one interface. */
struct InterfaceAddress {
  std::string name;     // the interface name ("eth0", "wlan0")
  std::string address;  // numeric text: dotted IPv4 or IPv6 without brackets
  bool ipv6 = false;
  bool up = false;        // the interface is administratively up
  bool loopback = false;  // the interface is a loopback interface
};

/** Every IPv4 and IPv6 address of every interface, in the order the system lists them. */
Result<std::vector<InterfaceAddress>> interfaceAddresses();

}  // namespace lumivar::platform
