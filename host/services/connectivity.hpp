// Whether the internet is reachable: three probes at once, the first expected answer wins. When none
// answers, the internet counts as lost and the connections that need it are dropped.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "server/http_message.hpp"
#include "services/internet_probe.hpp"

namespace lumivar {

class appRuntime;

inline constexpr const char* kProviderWarning =
    "General internet access is available, but NOAA SWPC did not respond to the current probe.";
inline constexpr const char* kNoUsableProbe = "No current connectivity probe returned a usable response";

/**
 * Runs the probes (connectivityProbes() in the product) together under one deadline (5 s) and builds the reply of
 * /api/connectivity. Records the outcome (an "internet" event; on failure markInternetOffline) unless `cancelled` says
 * the asker went away, in which case nothing is recorded: an abandoned check proves nothing about the internet.
 */
nlohmann::ordered_json checkConnectivity(appRuntime& rt, const std::vector<ProbeTarget>& probes,
                                         const std::function<bool()>& cancelled = {});

/** /api/connectivity: GET only ("GET required" otherwise); always 200 for GET. */
void handleConnectivity(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/**
 * The internet is gone: the cluster connection is dropped and its login state becomes "offline" (the
 * reason, when not blank, is its last error), and every callbook session ends with the reason as the
 * provider's last error. Takes the main lock and callbookMu one after the other, never together.
 */
void markInternetOffline(appRuntime& rt, const std::string& reason);

}  // namespace lumivar
