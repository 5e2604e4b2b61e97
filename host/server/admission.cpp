/*
 * Decides whether a request may reach its handler. authMiddleware runs the checks in order: the
 * Origin must match the Host, then a loopback peer using a loopback name passes without a token.
 * Other requests need shack access switched on, a configured token, a Host naming the adapter
 * listener, and a cookie holding that token. The remaining functions are the tests and cookie
 * helpers behind those steps, and they keep no state. Configuration is read under the runtime's
 * shared lock.
 */
#include "server/admission.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <mutex>
#include <shared_mutex>

#include "common/text.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

bool isLoopbackHost(const std::string& text) {
  std::string host = trimSpace(text);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  boost::system::error_code ec;
  auto addr = boost::asio::ip::make_address(host, ec);
  if (ec) return false;
  if (addr.is_v4()) return addr.to_v4().is_loopback();
  auto v6 = addr.to_v6();
  if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).is_loopback();
  return v6.is_loopback();
}

bool isLoopbackRemote(const HttpRequest& req) { return !req.remoteAddr.empty() && isLoopbackHost(req.remoteAddr); }

bool hostNamesLoopbackListener(const HttpRequest& req) {
  if (req.localPort <= 0 || req.headerCount("Host") != 1) return false;
  std::string host = toLower(req.header("Host"));
  std::string port = fmt::format(":{}", req.localPort);
  // The port is mandatory: on port 8080, "localhost:8080" matches but plain "localhost" does not.
  return host == "127.0.0.1" + port || host == "localhost" + port || host == "[::1]" + port;
}

bool hostNamesShackListener(const HttpRequest& req) {
  if (req.localAddr.empty() || req.localPort <= 0 || isLoopbackHost(req.localAddr)) return false;
  if (req.headerCount("Host") != 1) return false;
  bool v6 = req.localAddr.find(':') != std::string::npos;
  // An IPv6 address needs brackets in a Host header, or its colons would run into the port.
  std::string own = (v6 ? "[" + req.localAddr + "]" : req.localAddr) + fmt::format(":{}", req.localPort);
  return equalFold(trimSpace(req.header("Host")), own);
}

bool originIsOwn(const HttpRequest& req) {
  size_t origins = req.headerCount("Origin");
  if (origins == 0) return true;
  // Two Origin fields, or an empty one, name no origin at all: neither can be the page's own.
  if (origins > 1 || req.headerCount("Host") != 1) return false;
  std::string origin = req.header("Origin");
  std::string host = req.header("Host");
  bool control = std::any_of(origin.begin(), origin.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7f;
  });
  return !host.empty() && !control && equalFold(origin, "http://" + host);
}

std::string requestCookie(const HttpRequest& req, const std::string& name) {
  auto range = req.headers.equal_range("Cookie");
  for (auto h = range.first; h != range.second; ++h) {
    const std::string& header = h->second;
    size_t pos = 0;
    // When no semicolon is left, end is the header size, so pos becomes size + 1 and the loop
    // stops. The first cookie with the name wins, even if its value is empty.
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

std::string stationCookieValue(const std::string& token) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : token) {
    auto c = static_cast<unsigned char>(ch);
    // The percent sign is escaped too, so decoding is unambiguous: "a%b;" becomes "a%25b%3B".
    bool plain = c > 0x20 && c < 0x7f && c != '"' && c != ',' && c != ';' && c != '\\' && c != '%';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0f];
    }
  }
  return out;
}

bool secretEquals(const std::string& a, const std::string& b) {
  // Sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both buffers.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool authMiddleware(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!originIsOwn(req)) {
    writeError(res, 403, "Requests from other web pages are not accepted.");
    return false;
  }
  if (isLoopbackRemote(req) && hostNamesLoopbackListener(req)) return true;

  bool allowed = false;
  std::string token;
  {
    // Copies both settings under one lock, so they belong to the same configuration, and releases
    // it before any reply is built.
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
  // Only requests through the shack-network listener, addressed to it by its own address, go on.
  if (!hostNamesShackListener(req)) {
    writeError(res, 403, "Requests must be addressed to this station's shack-network address.");
    return false;
  }
  std::string cookie = percentDecode(requestCookie(req, kStationTokenCookie), false);
  if (!cookie.empty() && secretEquals(cookie, token)) return true;
  // The login page must pass without a valid cookie, otherwise the redirect below would lead back
  // to itself forever.
  if (req.path == "/login") return true;
  res.redirect("/login", 302);
  return false;
}

}  // namespace lumivar
