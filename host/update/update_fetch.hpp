// Fetching for updates: redirects are followed here, hop by hop, so that every address the host is
// sent to passes the same rule as the configured ones and a download never leaves HTTPS.
#pragma once

#include "common/result.hpp"
#include "services/outbound_http.hpp"
#include "update/update_manifest.hpp"

namespace lumivar {

class appRuntime;

/** The most redirects one fetch follows. */
inline constexpr int kMaxUpdateRedirects = 10;

/** Sends `request` (its address already checked), following redirects by hand: each target must pass
 *  safeRemoteURL, and one that leaves https for http is refused ("redirect refused: ..."). The
 *  request's own settings apply to every hop. */
OutboundReply sendFollowingSafeRedirects(const IntegrationHTTPClient& client, OutboundRequest request);

/** The configured manifest, fetched (8 MiB at most, status 200 required) and checked. */
Result<updateManifest> fetchUpdateManifest(appRuntime& rt, const FetchControl& control);

}  // namespace lumivar
