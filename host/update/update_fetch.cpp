/*
 * Sends update requests one hop at a time and checks each redirect target before going there. The
 * manifest fetch takes its address from the configuration, runs it through that loop, and parses
 * and checks the reply; installer downloads use the same loop directly.
 */
#include "update/update_fetch.hpp"

#include <mutex>
#include <shared_mutex>

#include "common/text.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

namespace {

// A 3xx reply without a target, such as a bare 304, does not count and goes back to the caller as
// a status failure.
bool isRedirect(const OutboundReply& reply) {
  return reply.failure == FetchFailure::Status && reply.status >= 300 && reply.status < 400 &&
         !reply.redirectURL.empty();
}

OutboundReply refused(const std::string& why) {
  OutboundReply r;
  r.failure = FetchFailure::InvalidRequest;
  r.error = "redirect refused: " + why;
  return r;
}

}  // namespace

OutboundReply sendFollowingSafeRedirects(const IntegrationHTTPClient& client, OutboundRequest request) {
  request.followRedirects = false;
  for (int hop = 0;; ++hop) {
    OutboundReply reply = client.send(request);
    if (!isRedirect(reply)) return reply;
    // Hop 0 is the original request, so ten redirects mean eleven requests; a redirect in the
    // eleventh reply is refused.
    if (hop == kMaxUpdateRedirects) return refused("more than 10 redirects");
    auto next = safeRemoteURL(reply.redirectURL);
    if (!next) return refused(next.message());
    // `request.url` still holds the hop just made. Without this test, https could lead to http on
    // this computer, which `safeRemoteURL` alone lets through.
    bool wasHTTPS = toLower(request.url.substr(0, 8)) == "https://";
    if (wasHTTPS && toLower(next->substr(0, 8)) != "https://") return refused("update URLs must use HTTPS");
    request.url = *next;
  }
}

Result<updateManifest> fetchUpdateManifest(appRuntime& rt, const FetchControl& control) {
  std::string configured;
  {
    // The lock covers only the copy, so a slow server cannot hold up writers of the configuration.
    std::shared_lock lock(rt.mu);
    configured = trimSpace(rt.cfg.UpdateManifestURL);
  }
  if (configured.empty()) return Error{"No update manifest URL configured"};
  auto url = safeRemoteURL(configured);
  if (!url) return Error{url.message()};

  OutboundRequest req;
  req.url = *url;
  req.maxBytes = kJSONBodyCap;
  req.onlyOK = true;
  req.control = control;
  OutboundReply reply = sendFollowingSafeRedirects(*rt.httpClient, req);
  if (!reply.ok()) return Error{fetchErrorText(reply)};
  if (reply.truncated) return Error{"malformed JSON reply: reply larger than 8 MiB"};
  // The last argument turns exceptions off; broken JSON comes back as a discarded value.
  auto doc = nlohmann::json::parse(reply.body, nullptr, false);
  if (doc.is_discarded()) return Error{"malformed JSON reply"};
  return readUpdateManifest(doc);
}

}  // namespace lumivar
