// The one HTTP client for everything the host fetches from outside: NOAA, the geocoder, the
// connectivity probes, the callbooks and the update manifest. One set of rules for all of them: the
// product's user agent and no other header unless a caller names one, a 15-second limit per request,
// proxies from the environment (never for loopback), TLS 1.2 or newer against the system's authorities,
// at most 10 redirects, and a size cap on every body.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "services/xml_record.hpp"

namespace lumivar {

inline constexpr const char* kOutboundUserAgent = "ORVEX Lumivar/Beta v1.3.74";
inline constexpr size_t kJSONBodyCap = 8u << 20;  // 8 MiB
inline constexpr size_t kXMLBodyCap = 4u << 20;   // 4 MiB
inline constexpr size_t kTextBodyCap = 1u << 20;  // 1 MiB, when a caller gives no limit
inline constexpr long kMaxRedirects = 10;

/** How a request may be cut short besides the client's own limit. */
struct FetchControl {
  /** An earlier end than the client's limit (the connectivity check's 5 s); none when left at zero. */
  std::chrono::steady_clock::time_point deadline{};
  /** Polled while the request waits; true stops it (the browser request that asked went away). */
  std::function<bool()> cancelled;
};

struct OutboundRequest {
  std::string method = "GET";
  std::string url;
  /** Header fields beyond the user agent, each as name and value. */
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // sent when not empty (with a Content-Type among `headers`)
  /** The most body bytes kept; a longer body is cut here and `truncated` is set. */
  size_t maxBytes = kTextBodyCap;
  /** A status other than 200 ends the request before its body is read. */
  bool onlyOK = false;
  FetchControl control;
  /** Off: a redirect is not followed but returned, with its resolved target in
   *  OutboundReply::redirectURL, so that the caller can check every hop itself. */
  bool followRedirects = true;
  /** When set, the body of a 200 reply is handed here piece by piece as it arrives instead of being
   *  kept in `body` (`maxBytes` does not apply). Returning false stops the transfer
   *  (FetchFailure::Stopped). */
  std::function<bool(std::string_view)> sink;
  /** A reply that declares a longer body fails with FetchFailure::TooLarge before any of it is read
   *  (0: no such limit). */
  uint64_t maxBodySize = 0;
  /** Limits of a long transfer (an installer download); each one left at zero keeps the client's
   *  own. `total` replaces the 15-s limit of the whole request, `connect` the dial and handshake
   *  limit, and `idle` ends a transfer that received nothing for that long (whole seconds). */
  struct {
    std::chrono::milliseconds total{0};
    std::chrono::milliseconds connect{0};
    std::chrono::milliseconds idle{0};
  } limits;
};

/** What went wrong, for callers that answer differently per kind. */
enum class FetchFailure {
  None,
  InvalidRequest,  // the request could not be built (bad address, unsupported scheme)
  DNS,             // the host name did not resolve
  Timeout,         // the client's limit or the caller's deadline passed
  Cancelled,       // the caller's cancel test said stop
  Transport,       // connecting, TLS, the proxy or the transfer failed
  Status,          // onlyOK and the status was not 200
  Stopped,         // the body sink refused more data
  TooLarge,        // the reply declared a body longer than maxBodySize
};

struct OutboundReply {
  FetchFailure failure = FetchFailure::None;
  std::string error;  // the failure as text, with any address in it redacted
  std::string host;   // the host asked (for the DNS failure text)
  int status = 0;     // 0 when no response arrived
  std::string body;
  bool truncated = false;
  /** With followRedirects off: the absolute target of a redirect reply, else empty. */
  std::string redirectURL;
  /** Milliseconds from sending the request to the arrival of the response head; 0 when nothing was
   *  sent. */
  int64_t latencyMs = 0;

  bool ok() const { return failure == FetchFailure::None; }
};

/** The proxy settings of the environment, read once when the client is made. */
struct ProxySettings {
  std::string http;     // http_proxy, else HTTP_PROXY
  std::string https;    // https_proxy, else HTTPS_PROXY
  std::string noProxy;  // no_proxy, else NO_PROXY
};

/** Reads http_proxy/HTTP_PROXY, https_proxy/HTTPS_PROXY and no_proxy/NO_PROXY (lower case first). */
ProxySettings proxySettingsFromEnvironment();

/** The proxy a request to `url` goes through under `proxies`: empty for none. Loopback hosts (127/8,
 *  ::1, localhost) never use a proxy, whatever no_proxy says; other exclusions are libcurl's. */
std::string proxyForURL(const ProxySettings& proxies, const std::string& url);

class IntegrationHTTPClient {
 public:
  IntegrationHTTPClient();
  ~IntegrationHTTPClient();
  IntegrationHTTPClient(const IntegrationHTTPClient&) = delete;
  IntegrationHTTPClient& operator=(const IntegrationHTTPClient&) = delete;

  /** Sends one request and waits for its reply. Safe from any thread; never throws. */
  OutboundReply send(const OutboundRequest& request) const;

  /** GET; a status other than 200 is the error "HTTP %d"; one JSON value from at most 8 MiB of body
   *  (a body cut at the cap fails as malformed JSON). */
  Result<nlohmann::json> getJSON(const std::string& url, const FetchControl& control = {}) const;

  /** GET; the body text up to `limit` bytes (1 MiB when the limit is 0 or less), longer bodies cut
   *  without an error. */
  Result<std::string> getText(const std::string& url, long limit, const FetchControl& control = {}) const;

  /** GET; the XML document (at most 4 MiB) as a tree of elements, looked up by name. */
  Result<XMLElement> getXML(const std::string& url, const FetchControl& control = {}) const;

  /** The limit of one request: 15 s (LUMIVAR_TEST_TIMINGS "outbound" shortens it for tests). */
  std::chrono::milliseconds requestLimit() const { return limit_; }

 private:
  /** GET with only 200 accepted and the body capped. A body cut at the cap is "malformed {format}" when
   *  a format is named; without one the cut body is the result. */
  Result<std::string> getBody(const std::string& url, size_t cap, const char* format,
                              const FetchControl& control) const;

  struct Shared;
  std::unique_ptr<Shared> shared_;
  ProxySettings proxies_;
  std::chrono::milliseconds limit_;
};

/** The shared client, created once at server start and kept in the runtime. */
std::shared_ptr<IntegrationHTTPClient> newIntegrationHTTPClient();

/** The error a failed reply gives its caller: "HTTP %d" for a refused status, else the error text. */
std::string fetchErrorText(const OutboundReply& reply);

}  // namespace lumivar
