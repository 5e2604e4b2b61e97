#include "config/config_endpoint.hpp"

#include <mutex>
#include <shared_mutex>

#include "callbook/callbook_sessions.hpp"
#include "cluster/cluster_session.hpp"
#include "common/text.hpp"
#include "config/config_changes.hpp"
#include "gps/gps_config.hpp"
#include "gps/gps_port.hpp"
#include "integrations/logger_control.hpp"
#include "platform/serial.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"
#include "server/shack_network.hpp"

namespace lumivar {

namespace {

void readConfig(appRuntime& rt, HttpResponse& res) {
  appConfig live;
  {
    std::shared_lock lock(rt.mu);
    live = rt.cfg;  // the operator's values: Safe Mode and ORVEX_BROWSER_MODE stay out of it
  }
  res.setHeader("Cache-Control", "no-store");
  writeJSON(res, configForReading(live));
}

// The effects of a saved configuration, each taking its own locks. Errors are collected for the
// message; none of them fails the request.
struct ApplyOutcome {
  std::string shackError;
  std::string connectorError;
  std::string gpsError;
};

ApplyOutcome applySavedConfig(appRuntime& rt, const appConfig& before, const appConfig& saved,
                              const ConfigChanges& changes) {
  ApplyOutcome out;
  // The receiver follows its settings only when they changed, so a save of unrelated settings leaves a
  // running connection alone.
  if (changes.gps) {
    if (auto st = applyGPSSettings(rt, saved); !st) out.gpsError = st.message();
  }
  // Only the listeners and connectors whose own settings changed are restarted: the others keep their
  // sockets, so datagrams arriving during the save are not lost.
  if (auto st = applyLoggerChanges(rt, before, saved); !st) out.connectorError = st.message();
  // A changed cluster node or login, or a module switched off for this run, drops the connection; the
  // page reconnects with the new settings.
  if (changes.cluster || !rt.moduleEnabled("dxcluster")) disconnectCluster(rt);
  if (auto st = applyShackNetworkAccess(rt); !st) out.shackError = st.message();
  return out;
}

void writeConfig(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!decodeJSONBody(req, kConfigBodyLimit)) {
    writeError(res, 400, kInvalidConfiguration);
    return;
  }
  auto submitted = decodeSubmittedConfig(req.body);
  if (!submitted) {
    writeError(res, 400, submitted.message());
    return;
  }
  appConfig next = std::move(submitted->cfg);
  if (auto st = validateSubmittedConfig(next); !st) {
    writeError(res, 400, st.message());
    return;
  }
  // The port must name a serial device (a receiver unplugged right now is kept as written). A port that
  // cannot be used is one module that cannot start: the other settings are still saved and applied, the
  // GPS port keeps its live value, and the reply says why.
  std::string typedPort = trimSpace(next.GPSPort);
  next.GPSPort.clear();
  if (auto st = validateGPSSettings(next); !st) {
    writeError(res, 400, st.message());
    return;
  }
  std::string gpsPortProblem;
  if (!typedPort.empty()) {
    if (auto port = normalizeGPSPort(typedPort, true)) {
      next.GPSPort = *port;
    } else if (typedPort.front() == '/' && !platform::pathExists(typedPort)) {
      gpsPortProblem = port.message();
    } else {
      // A name that is no serial device at all (a file, an invalid COM number) is the form's error.
      writeError(res, 400, port.message());
      return;
    }
  }

  ConfigChanges changes;
  Status saved;
  appConfig before;
  {
    std::unique_lock lock(rt.mu);
    before = rt.cfg;
    carryOverConfig(next, before, submitted->clearToken);
    if (!gpsPortProblem.empty()) next.GPSPort = before.GPSPort;
    changes = compareConfigs(before, next);
    rt.cfg = next;
    saved = rt.saveConfig();
    if (saved) syncSavedPasswords(rt.cfg);
  }
  // Callbook sessions whose credentials or module switch changed end here, whether or not the save
  // succeeded: the live configuration is the new one either way.
  if (changes.qrzCredentials) clearCallbookSession(rt, kQRZKey, kCredentialsChangedMessage);
  if (changes.hamqthCredentials) clearCallbookSession(rt, kHamQTHKey, kCredentialsChangedMessage);
  if (!saved) {
    writeError(res, 500, saved.message());
    return;
  }

  ApplyOutcome applied = applySavedConfig(rt, before, next, changes);
  nlohmann::ordered_json reply = nlohmann::ordered_json::object();
  reply["ok"] = true;
  reply["restart_required"] = false;
  reply["bind_change_pending"] = changes.bind;
  reply["browser_change_pending"] = changes.browser;
  reply["cluster_reconnect_required"] = changes.cluster && rt.moduleEnabled("dxcluster");
  std::string message = configAppliedMessage(changes, applied.shackError, applied.connectorError, applied.gpsError);
  if (!gpsPortProblem.empty()) message += " GPS: " + gpsPortProblem + "; the other settings were saved.";
  reply["message"] = message;
  writeJSON(res, reply);
}

}  // namespace

void handleConfig(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (req.method == "GET") {
    readConfig(rt, res);
  } else if (req.method == "POST") {
    writeConfig(rt, req, res);
  } else {
    writeError(res, 405, "GET or POST required");
  }
}

}  // namespace lumivar
