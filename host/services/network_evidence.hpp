// The record of recent internet activity: each successful use of an internet service stamps its
// last-contact key, and the status endpoint lists the services active in the last two minutes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "services/service_time.hpp"

namespace lumivar {

class appRuntime;

/** Stamps `key` (when not blank) and always "internet" with now, RFC 3339 UTC. */
void touchInternetService(appRuntime& rt, const std::string& key);

/** Labels of the services with a last contact within `window` before `now` (both ends included; a
 *  stamp in the future does not count): "DX Cluster" first while a cluster connection is open, then
 *  the others, each once. */
std::vector<std::string> activeInternetEvidence(appRuntime& rt, std::chrono::seconds window,
                                                SysTime now = std::chrono::system_clock::now());

/** The window the status endpoint uses. */
inline constexpr std::chrono::seconds kNetworkEvidenceWindow{120};

}  // namespace lumivar
