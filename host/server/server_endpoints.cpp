/*
 * Answers who this instance is and what state it is in. Each handler copies what it needs from the
 * runtime under a shared lock and builds its reply after releasing it, so slow JSON work does not
 * hold up writers. Readiness carries its answer in headers alone, version also proves the
 * instance's identity when challenged, and status gathers the state of the subsystems into one
 * object.
 */
#include "server/server_endpoints.hpp"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "config/config_json.hpp"
#include "gps/gps_supervisor.hpp"
#include "launch/identity.hpp"
#include "launch/instance_key.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"
#include "services/network_evidence.hpp"

namespace lumivar {

void handleReady(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (req.method != "GET" && req.method != "HEAD") {
    res.setHeader("Allow", "GET, HEAD");
    writeError(res, 405, "method not allowed");
    return;
  }
  std::string mode;
  std::string bind;
  std::string launchURL;
  {
    std::shared_lock lock(rt.mu);
    mode = rt.mode;
    bind = rt.bind;
    launchURL = rt.launchURL;
  }
  // 204 has no body, so a starting process learns name, mode and address from the headers.
  res.status = 204;
  res.setHeader("Cache-Control", "no-store");
  res.setHeader("X-ORVEX-App", kProductName);
  res.setHeader("X-ORVEX-Version", kBaseVersion);
  res.setHeader("X-ORVEX-Mode", mode);
  res.setHeader("X-ORVEX-Bind", bind);
  // The launch URL is set only after the listeners start, so an early request finds it empty and
  // gets no such header.
  if (!launchURL.empty()) res.setHeader("X-ORVEX-Launch-URL", launchURL);
}

void handleVersion(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  JSONMembers out;
  // A starting process of this program asks whether this instance runs for its user.
  if (std::string challenge = req.header(kInstanceChallengeHeader); !challenge.empty()) {
    std::string address = (req.localAddr.find(':') != std::string::npos ? "[" + req.localAddr + "]" : req.localAddr) +
                          ":" + std::to_string(req.localPort);
    // Without a proof the header is left out and the version is still answered; the asking process
    // then does not hand over.
    if (std::string proof = instanceProof(rt.instanceKey, challenge, address); !proof.empty()) {
      res.setHeader(kInstanceProofHeader, proof);
    }
  }
  {
    std::shared_lock lock(rt.mu);
    out["mode"] = rt.mode;
    out["bind"] = rt.bind;
    out["local_bind"] = rt.localBind;
    out["lan_remote_bind"] = rt.lanRemoteBind;
    out["lan_remote_ready"] = rt.lanRemoteReady;
  }
  out["name"] = kProductName;
  out["version"] = kVersionLabel;
  out["base_version"] = kBaseVersion;
  writeJSON(res, sortedObject(std::move(out)));
}

nlohmann::ordered_json statusSnapshot(appRuntime& rt) {
  appConfig cfg;
  std::vector<integrationEvent> events;
  std::map<std::string, std::string> lastContact;
  JSONMembers out;
  {
    // One lock covers all these copies, so configuration, events and connection fields belong to
    // the same moment.
    std::shared_lock lock(rt.mu);
    cfg = rt.effectiveConfigLocked();
    // Comparing first keeps the unsigned subtraction from wrapping. With a window of 100, 130
    // events start at index 30 and 40 events start at 0.
    size_t start = rt.events.size() > kStatusEventWindow ? rt.events.size() - kStatusEventWindow : 0;
    events.assign(rt.events.begin() + static_cast<std::ptrdiff_t>(start), rt.events.end());
    lastContact = rt.lastContact;
    out["mode"] = rt.mode;
    out["bind"] = rt.bind;
    out["local_bind"] = rt.localBind;
    out["launch_url"] = rt.launchURL;
    out["lan_notice"] = rt.lanNotice;
    out["lan_remote_bind"] = rt.lanRemoteBind;
    out["lan_remote_ready"] = rt.lanRemoteReady;
    out["lan_warning"] = rt.lanWarning;
    out["cluster_connected"] = rt.clusterConnected;
    out["cluster_login_state"] = rt.clusterLoginState;
    out["cluster_last_error"] = rt.clusterLastError;
    out["cluster_redial_attempt"] = rt.clusterRedialAttempt;
  }
  // Starting from object() makes an empty map appear as {} rather than null.
  nlohmann::ordered_json loggerStatus = nlohmann::ordered_json::object();
  nlohmann::ordered_json loggerContacts = nlohmann::ordered_json::object();
  {
    // A second lock, taken after the first is released, so this function never holds both. The
    // logger state may therefore be slightly newer than the rest.
    std::lock_guard lock(rt.loggerMu);
    for (const auto& [k, v] : rt.loggerStatus) loggerStatus[k] = v;
    for (const auto& [k, v] : rt.loggerLastContact) loggerContacts[k] = v;
  }
  nlohmann::ordered_json modules = nlohmann::ordered_json::object();
  for (const auto& [key, m] : cfg.Modules) modules[key] = moduleToJSON(m);
  nlohmann::ordered_json eventList = nlohmann::ordered_json::array();
  for (const auto& e : events) eventList.push_back(eventToJSON(e));
  nlohmann::ordered_json contacts = nlohmann::ordered_json::object();
  for (const auto& [k, v] : lastContact) contacts[k] = v;
  out["modules"] = std::move(modules);
  out["last_contact"] = std::move(contacts);
  out["events"] = std::move(eventList);
  out["active_logger"] = cfg.ActiveLogger;
  out["logger_status"] = std::move(loggerStatus);
  out["logger_contacts"] = std::move(loggerContacts);
  // These two calls take the runtime itself and are made with neither lock held.
  out["network_evidence"] = activeInternetEvidence(rt, kNetworkEvidenceWindow);
  out["gps"] = statusToJSON(gpsStatusSnapshot(rt));
  return sortedObject(std::move(out));
}

void handleStatus(appRuntime& rt, const HttpRequest&, HttpResponse& res) { writeJSON(res, statusSnapshot(rt)); }

}  // namespace lumivar
