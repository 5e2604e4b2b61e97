// One connectivity probe: a small GET whose answer shows whether the internet is reachable, or whether
// something in between (a captive portal, a filter) answered in its place.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/outbound_http.hpp"

namespace lumivar {

struct connectivityProbeResult {
  std::string service;
  std::string endpoint;
  bool online = false;
  int64_t latencyMs = 0;
  int status = 0;  // 0: no response
  std::string error;
};

/** JSON form: service, endpoint, online, latency_ms, then status and error only when set. */
nlohmann::ordered_json probeResultToJSON(const connectivityProbeResult& r);

struct ProbeTarget {
  std::string service;
  std::string url;
  std::string expected;  // text the trimmed body must contain
};

inline constexpr size_t kProbeBodyCap = 128u << 10;
inline constexpr const char* kCaptivePortalText =
    "Unexpected response; a captive portal or filtering service may have intercepted the request";

/** The three probes in their fixed order: "Connectivity check", "IANA HTTPS", "NOAA SWPC". */
std::vector<ProbeTarget> connectivityProbes();

/** Probes one endpoint: a status from 200 to 499 whose trimmed body holds the expected text is online. */
connectivityProbeResult probeInternetEndpoint(const IntegrationHTTPClient& client, const FetchControl& control,
                                              const std::string& service, const std::string& url,
                                              const std::string& expected);

/** The operator-facing text of a failed request: "DNS lookup failed: lookup {host}: …", "Connection
 *  timed out", or the error's own text; empty when nothing failed. */
std::string connectivityErrorText(const OutboundReply& reply);

}  // namespace lumivar
