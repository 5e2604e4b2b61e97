/*
 * Records recent internet use in the runtime's lastContact map and reports it as labels. Stamps
 * are written as text under the exclusive lock of rt.mu. The reader holds a shared lock only to
 * copy the map and the cluster flag, then parses and filters the copy without blocking other
 * threads.
 */
#include "services/network_evidence.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "common/clock.hpp"
#include "common/text.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

namespace {

struct EvidenceLabel {
  const char* key;
  const char* label;
};

constexpr EvidenceLabel kEvidenceLabels[] = {
    {"internet", "Internet probe"}, {"dxcluster", "DX Cluster"}, {"qrz", "QRZ"},
    {"hamqth", "HamQTH"},           {"noaa", "NOAA SWPC"},       {"geocoding", "Online geocoding"},
    {"updates", "Update service"},
};

}  // namespace

void touchInternetService(appRuntime& rt, const std::string& key) {
  std::string now = nowRFC3339();
  std::unique_lock lock(rt.mu);
  if (!trimSpace(key).empty()) rt.lastContact[key] = now;
  rt.lastContact["internet"] = now;
}

std::vector<std::string> activeInternetEvidence(appRuntime& rt, std::chrono::seconds window, SysTime now) {
  std::map<std::string, std::string> contacts;
  bool clusterOpen = false;
  {
    std::shared_lock lock(rt.mu);
    contacts = rt.lastContact;
    clusterOpen = rt.clusterConnected;
  }
  // Stamps carry whole seconds; so does the comparison, so that "exactly two minutes ago" still counts.
  SysTime nowSeconds = std::chrono::floor<std::chrono::seconds>(now);
  std::vector<std::string> out;
  auto add = [&](const std::string& label) {
    // With an open cluster and a recent dxcluster stamp, "DX Cluster" would otherwise be listed
    // twice.
    if (std::find(out.begin(), out.end(), label) == out.end()) out.push_back(label);
  };
  if (clusterOpen) add("DX Cluster");
  // The table's order is the order of the output, and a key missing from the table is never
  // listed.
  for (const auto& [key, label] : kEvidenceLabels) {
    auto it = contacts.find(key);
    if (it == contacts.end()) continue;
    auto at = parseRFC3339(it->second);
    if (at && *at <= nowSeconds && *at >= nowSeconds - window) add(label);
  }
  return out;
}

}  // namespace lumivar
