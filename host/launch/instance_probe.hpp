// Talking to a running server over loopback: waiting for our own to answer, and asking a listener on
// the configured port whether it is an instance of this program.
#pragma once

#include <chrono>
#include <string>

#include "common/result.hpp"

namespace lumivar {

/** What a running instance reports on /api/version. */
struct analyzerProbe {
  std::string Name;
  std::string Version;
  std::string Mode;
  std::string Bind;
  std::string LaunchURL;
};

/** Polls `url` until it answers 200 or 204, for at most `limit` (8 seconds when not positive). */
Status waitForServerReady(const std::string& url, std::chrono::milliseconds limit);

/** GET base + "/api/version" with the time-out (1 second when not positive); an error unless the reply
 *  names a product and a mode. With a per-user instance key the request carries a fresh challenge, and
 *  an instance that does not answer it with the proof for that key (another user's, or one that
 *  cannot prove anything) is an error as well. */
Result<analyzerProbe> probeExistingAnalyzer(const std::string& base, std::chrono::milliseconds timeout,
                                            const std::string& instanceKey = "");

}  // namespace lumivar
