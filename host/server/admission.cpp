#include "server/admission.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>

#include <asio/ip/address.hpp>
#include <mutex>
#include <shared_mutex>

#include "common/text.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

bool isLoopbackHost(const std::string& text) {
  std::string host = trimSpace(text);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::error_code ec;
  auto addr = asio::ip::make_address(host, ec);
  if (ec) return false;
  if (addr.is_v4()) return addr.to_v4().is_loopback();
  auto v6 = addr.to_v6();
  if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).is_loopback();
  return v6.is_loopback();
}

bool isLoopbackRemote(const httplib::Request& req) {
  return !req.remote_addr.empty() && isLoopbackHost(req.remote_addr);
}

bool hostNamesLoopbackListener(const httplib::Request& req) {
  if (req.local_port <= 0) return false;
  std::string host = toLower(req.get_header_value("Host"));
  std::string port = fmt::format(":{}", req.local_port);
  return host == "127.0.0.1" + port || host == "localhost" + port || host == "[::1]" + port;
}

bool originIsOwn(const httplib::Request& req) {
  if (!req.has_header("Origin")) return true;
  std::string host = req.get_header_value("Host");
  return !host.empty() && equalFold(req.get_header_value("Origin"), "http://" + host);
}

std::string requestCookie(const httplib::Request& req, const std::string& name) {
  auto count = req.get_header_value_count("Cookie");
  for (size_t i = 0; i < count; ++i) {
    std::string header = req.get_header_value("Cookie", i);
    size_t pos = 0;
    while (pos <= header.size()) {
      size_t end = header.find(';', pos);
      if (end == std::string::npos) end = header.size();
      std::string part = trimSpace(std::string_view(header).substr(pos, end - pos));
      auto eq = part.find('=');
      if (eq != std::string::npos && part.substr(0, eq) == name) {
        std::string value = part.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
      }
      pos = end + 1;
    }
  }
  return {};
}

bool secretEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool authMiddleware(appRuntime& rt, const httplib::Request& req, httplib::Response& res) {
  if (!originIsOwn(req)) {
    writeError(res, 403, "Requests from other web pages are not accepted.");
    return false;
  }
  if (isLoopbackRemote(req) && hostNamesLoopbackListener(req)) return true;

  bool allowed = false;
  std::string token;
  {
    std::shared_lock lock(rt.mu);
    allowed = rt.cfg.AllowShackNetwork && !rt.safeOverlay;
    token = trimSpace(rt.cfg.LANAuthToken);
  }
  if (!allowed) {
    writeError(res, 403, "Shack-network access is disabled on the local operator computer.");
    return false;
  }
  if (token.empty()) {
    writeError(res, 403, "Shack-network access requires a station token.");
    return false;
  }
  std::string cookie = requestCookie(req, kStationTokenCookie);
  if (!cookie.empty() && secretEquals(cookie, token)) return true;
  if (req.path == "/login") return true;
  res.set_redirect("/login", 302);
  return false;
}

}  // namespace lumivar
