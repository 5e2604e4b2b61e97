/*
 * Lists the IPv4 and IPv6 addresses of the machine's network interfaces as text, with flags for up
 * and loopback. An interface with several addresses appears once for each, so names can repeat.
 * Interfaces that are down are included and marked, leaving the choice to the caller.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/network_interfaces.hpp"

namespace lumivar::platform {

Result<std::vector<InterfaceAddress>> interfaceAddresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return Error{std::string("getifaddrs: ") + std::strerror(errno)};
  std::vector<InterfaceAddress> out;
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    // getifaddrs reports a null address for an interface that has none, so this test must come
    // before sa_family is read.
    if (it->ifa_addr == nullptr || it->ifa_name == nullptr) continue;
    int family = it->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    // Sized for the longer IPv6 form, so an IPv4 address fits as well.
    std::array<char, INET6_ADDRSTRLEN> text{};
    const void* raw = family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(it->ifa_addr)->sin6_addr);
    if (::inet_ntop(family, raw, text.data(), text.size()) == nullptr) continue;
    InterfaceAddress a;
    a.name = it->ifa_name;
    a.address = text.data();
    a.ipv6 = family == AF_INET6;
    a.up = (it->ifa_flags & IFF_UP) != 0;
    a.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
    out.push_back(std::move(a));
  }
  ::freeifaddrs(list);
  return out;
}

}  // namespace lumivar::platform
