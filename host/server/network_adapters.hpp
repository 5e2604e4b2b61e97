// The adapter addresses the shack-network listener may be bound to: one IPv4 address per entry, the
// station's private networks first, and the first entry recommended.
#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"
#include "platform/network_interfaces.hpp"
#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

struct networkAdapterInfo {
  std::string Name;
  std::string Address;
  bool Private = false;
  bool Recommended = false;

  bool operator==(const networkAdapterInfo&) const = default;
};

/** The text without surrounding white space and without one pair of enclosing square brackets. */
std::string bareAddress(const std::string& text);

/** The selectable adapters among `addresses`: up, not loopback, IPv4 (also when written in IPv6 form),
 *  global unicast, each address once; sorted private first, then by interface name without regard to
 *  case, then by address; the first one recommended. */
std::vector<networkAdapterInfo> selectNetworkAdapters(const std::vector<platform::InterfaceAddress>& addresses);

/** The selectable adapters of this computer. */
Result<std::vector<networkAdapterInfo>> listNetworkAdapters();

/** The address, trimmed and without square brackets, is one entry's address. */
bool addressIsActiveAdapter(const std::string& address, const std::vector<networkAdapterInfo>& adapters);

/** GET /api/network/adapters: the adapter list with the configured address and the listener status. */
void handleNetworkAdapters(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
