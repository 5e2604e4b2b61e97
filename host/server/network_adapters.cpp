/*
 * Turns the platform's interface addresses into the IPv4 addresses an operator can bind to, and
 * answers the request that shows them. selectNetworkAdapters filters, orders and recommends on
 * plain data, so it gives the same list for the same input; listNetworkAdapters feeds it the live
 * addresses and passes a failed enumeration on as an error. The handler adds the configured
 * address and the listener state, copied under the runtime's lock.
 */
#include "server/network_adapters.hpp"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>

#include "common/text.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

namespace {

namespace ip = boost::asio::ip;

// The address as IPv4 when it is one (an IPv4 address written in IPv6 form counts), else nothing.
std::optional<ip::address_v4> asIPv4(const std::string& text) {
  boost::system::error_code ec;
  auto addr = ip::make_address(bareAddress(text), ec);
  if (ec) return std::nullopt;
  if (addr.is_v4()) return addr.to_v4();
  if (addr.to_v6().is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, addr.to_v6());
  return std::nullopt;
}

// Unicast addresses that route beyond this computer's own link: not unspecified, loopback,
// link-local (169.254/16), multicast or the limited broadcast address.
bool isGlobalUnicast(const ip::address_v4& a) {
  uint32_t v = a.to_uint();
  if (v == 0 || v == 0xFFFFFFFFu) return false;
  if (a.is_loopback() || a.is_multicast()) return false;
  return (v & 0xFFFF0000u) != 0xA9FE0000u;
}

bool isPrivate(const ip::address_v4& a) {
  uint32_t v = a.to_uint();
  return (v & 0xFF000000u) == 0x0A000000u || (v & 0xFFF00000u) == 0xAC100000u || (v & 0xFFFF0000u) == 0xC0A80000u;
}

}  // namespace

std::string bareAddress(const std::string& text) {
  std::string s = trimSpace(text);
  // The size test comes first because front() and back() need a non-empty string. "[]" becomes the
  // empty string.
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  return s;
}

std::vector<networkAdapterInfo> selectNetworkAdapters(const std::vector<platform::InterfaceAddress>& addresses) {
  std::vector<networkAdapterInfo> out;
  std::set<std::string> seen;
  for (const auto& a : addresses) {
    if (!a.up || a.loopback) continue;
    auto v4 = asIPv4(a.address);
    if (!v4 || !isGlobalUnicast(*v4)) continue;
    std::string text = v4->to_string();
    // When two interfaces carry the same address, the one listed first gives the entry its name.
    if (!seen.insert(text).second) continue;
    out.push_back({a.name, text, isPrivate(*v4), false});
  }
  std::sort(out.begin(), out.end(), [](const networkAdapterInfo& x, const networkAdapterInfo& y) {
    if (x.Private != y.Private) return x.Private;
    std::string xn = toLower(x.Name);
    std::string yn = toLower(y.Name);
    if (xn != yn) return xn < yn;
    return x.Address < y.Address;
  });
  // Must follow the sort. A public address is recommended only when no private one was found.
  if (!out.empty()) out.front().Recommended = true;
  return out;
}

Result<std::vector<networkAdapterInfo>> listNetworkAdapters() {
  auto addresses = platform::interfaceAddresses();
  if (!addresses) return Error{addresses.message()};
  return selectNetworkAdapters(*addresses);
}

bool addressIsActiveAdapter(const std::string& address, const std::vector<networkAdapterInfo>& adapters) {
  std::string want = bareAddress(address);
  return std::any_of(adapters.begin(), adapters.end(), [&](const networkAdapterInfo& a) { return a.Address == want; });
}

void handleNetworkAdapters(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (req.method != "GET") {
    writeError(res, 405, "GET required");
    return;
  }
  auto adapters = listNetworkAdapters();
  if (!adapters) {
    writeError(res, 500, adapters.message());
    return;
  }
  JSONMembers out;
  {
    std::shared_lock lock(rt.mu);
    out["configured"] = rt.cfg.BindAddress;
    out["remote_ready"] = rt.lanRemoteReady;
    out["remote_bind"] = rt.lanRemoteBind;
    out["warning"] = rt.lanWarning;
  }
  // push_back turns the null into an array, so with no adapters the reply holds null rather than
  // an empty array.
  nlohmann::ordered_json list = nullptr;
  for (const auto& a : *adapters) {
    list.push_back(sortedObject(
        {{"name", a.Name}, {"address", a.Address}, {"private", a.Private}, {"recommended", a.Recommended}}));
  }
  out["adapters"] = std::move(list);
  res.setHeader("Cache-Control", "no-store");
  writeJSON(res, sortedObject(std::move(out)));
}

}  // namespace lumivar
