#include "services/connectivity.hpp"

#include <array>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "callbook/callbook_sessions.hpp"
#include "cluster/cluster_session.hpp"
#include "common/clock.hpp"
#include "common/text.hpp"
#include "common/timings.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

nlohmann::ordered_json checkConnectivity(appRuntime& rt, const std::vector<ProbeTarget>& probes,
                                         const std::function<bool()>& cancelled) {
  FetchControl control;
  control.deadline = std::chrono::steady_clock::now() + timings().connectivityDeadline;
  control.cancelled = cancelled;

  // Each probe writes only its own slot, so the reply keeps list order whatever the finishing order.
  std::vector<connectivityProbeResult> results(probes.size());
  {
    std::vector<std::jthread> running;
    running.reserve(probes.size());
    for (size_t i = 0; i < probes.size(); ++i) {
      running.emplace_back([&, i] {
        results[i] =
            probeInternetEndpoint(*rt.httpClient, control, probes[i].service, probes[i].url, probes[i].expected);
      });
    }
  }  // the threads are joined here

  nlohmann::ordered_json probeList = nlohmann::ordered_json::array();
  for (const auto& r : results) probeList.push_back(probeResultToJSON(r));
  bool providerOnline = false;
  const connectivityProbeResult* chosen = nullptr;
  for (const auto& r : results) {
    if (r.service == "NOAA SWPC") providerOnline = r.online;
    if (r.online && !chosen) chosen = &r;
  }
  bool abandoned = cancelled && cancelled();

  JSONMembers out;
  out["checked_at"] = nowRFC3339();
  out["probes"] = probeList;
  if (chosen) {
    out["online"] = true;
    out["provider_online"] = providerOnline;
    out["service"] = chosen->service;
    out["latency_ms"] = chosen->latencyMs;
    out["warning"] = providerOnline ? "" : kProviderWarning;
    if (!abandoned) {
      rt.addEvent(
          "", "internet", "connectivity_ok",
          {{"service", chosen->service}, {"latency_ms", chosen->latencyMs}, {"provider_online", providerOnline}});
    }
    return sortedObject(std::move(out));
  }

  std::string joined;
  for (const auto& r : results) {
    if (r.error.empty()) continue;
    if (!joined.empty()) joined += "; ";
    joined += r.service + ": " + r.error;
  }
  if (joined.empty()) joined = kNoUsableProbe;
  out["online"] = false;
  out["provider_online"] = false;
  out["service"] = "Internet";
  out["error"] = joined;
  if (!abandoned) {
    markInternetOffline(rt, joined);
    rt.addEvent("", "internet", "connectivity_failed", {{"error", joined}, {"probes", probeList}});
  }
  return sortedObject(std::move(out));
}

void handleConnectivity(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (req.method != "GET") {
    writeError(res, 405, "GET required");
    return;
  }
  res.setHeader("Cache-Control", "no-store");
  writeJSON(res, checkConnectivity(rt, connectivityProbes(), [&req] { return req.cancelled(); }));
}

void markInternetOffline(appRuntime& rt, const std::string& reason) {
  // The cluster connection is closed with no lock held; its state becomes "offline" and the reason its
  // last error.
  markClusterOffline(rt, reason);
  // Callbook sessions end too: under callbookMu alone, every provider becomes not connected with the
  // reason as its last error, and the QRZ key and the HamQTH id and expiry are cleared.
  markCallbooksOffline(rt, reason);
}

}  // namespace lumivar
