/*
 * Fetches one known page and decides from its status and text whether the internet was really
 * reached. Matching the text matters because a captive portal can answer any address with a page
 * of its own. checkConnectivity runs these probes on parallel threads, then turns the results into
 * JSON and picks a winner.
 */
#include "services/internet_probe.hpp"

#include "common/text.hpp"
#include "services/service_urls.hpp"

namespace lumivar {

nlohmann::ordered_json probeResultToJSON(const connectivityProbeResult& r) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["service"] = r.service;
  o["endpoint"] = r.endpoint;
  o["online"] = r.online;
  o["latency_ms"] = r.latencyMs;
  // Left out when zero, meaning no response status was recorded.
  if (r.status != 0) o["status"] = r.status;
  if (!r.error.empty()) o["error"] = r.error;
  return o;
}

// Order matters: checkConnectivity reports the first online entry in this list, not the fastest.
// It also finds the provider by the exact name "NOAA SWPC", so renaming that entry would leave
// provider_online false.
std::vector<ProbeTarget> connectivityProbes() {
  return {
      {"Connectivity check", serviceURL(kNCSIService, "/connecttest.txt"), "Microsoft Connect Test"},
      {"IANA HTTPS", serviceURL(kIANAService, "/help/example-domains"), "Example Domains"},
      {"NOAA SWPC", serviceURL(kNOAAService, "/products/summary/10cm-flux.json"), "\"flux\""},
  };
}

std::string connectivityErrorText(const OutboundReply& reply) {
  switch (reply.failure) {
    case FetchFailure::None:
      return {};
    case FetchFailure::DNS:
      return "DNS lookup failed: lookup " + reply.host + ": could not resolve host";
    case FetchFailure::Timeout:
      return "Connection timed out";
    case FetchFailure::Status:
      return "HTTP " + std::to_string(reply.status);
    default:
      return reply.error;
  }
}

connectivityProbeResult probeInternetEndpoint(const IntegrationHTTPClient& client, const FetchControl& control,
                                              const std::string& service, const std::string& url,
                                              const std::string& expected) {
  connectivityProbeResult r;
  r.service = service;
  r.endpoint = url;
  OutboundRequest req;
  req.url = url;
  req.headers = {{"Cache-Control", "no-cache"}};
  req.maxBytes = kProbeBodyCap;
  req.control = control;
  OutboundReply reply = client.send(req);
  if (reply.failure == FetchFailure::InvalidRequest) {
    r.error = reply.error;
    return r;
  }
  r.latencyMs = reply.latencyMs;
  if (!reply.ok()) {
    // A failure after the response head arrived is a failed read of the body.
    if (reply.status > 0) {
      // For example, a timeout while reading the body after a 200 head keeps status 200 and reads
      // "Response read failed: Connection timed out".
      r.status = reply.status;
      r.error = "Response read failed: " + connectivityErrorText(reply);
    } else {
      r.error = connectivityErrorText(reply);
    }
    return r;
  }
  r.status = reply.status;
  // A 4xx still shows that a server answered, but the expected text must be there too: a 404
  // without it gets the captive portal message, while a 503 becomes "HTTP 503". An empty expected
  // text skips the match.
  if (reply.status >= 200 && reply.status <= 499) {
    if (!expected.empty() && trimSpace(reply.body).find(expected) == std::string::npos) {
      r.error = kCaptivePortalText;
      return r;
    }
    r.online = true;
    return r;
  }
  r.error = "HTTP " + std::to_string(reply.status);
  return r;
}

}  // namespace lumivar
