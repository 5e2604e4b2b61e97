/*
 * Carries out logger settings, test and write-back requests, and turns each result into an HTTP
 * status, a message and extra fields. Saving checks the input, changes the shared config under mu,
 * then applies the change once the lock is released. Testing probes the module it is handed, while
 * sending uses the stored module and refuses a logger that is not enabled. Network work is held to
 * about five seconds and also ends on the caller's cancel check.
 */
#include "integrations/logger_actions.hpp"

#include <chrono>
#include <mutex>
#include <shared_mutex>

#include "common/text.hpp"
#include "config/config_changes.hpp"
#include "integrations/connector_task.hpp"
#include "integrations/fldigi_connector.hpp"
#include "integrations/logger_control.hpp"
#include "integrations/n3fjp_connector.hpp"
#include "integrations/n3fjp_protocol.hpp"
#include "integrations/tcp_client.hpp"
#include "integrations/xmlrpc.hpp"
#include "platform/watched_file.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kNetworkTestLimit{5000};

loggerOutcome failure(int status, std::string message) { return {status, std::move(message), {}}; }

loggerOutcome success(std::string message) { return {200, std::move(message), nlohmann::ordered_json::object()}; }

// The deadline is fixed when this is called, so requests given the same control share the five
// seconds, as the two FLDigi calls in sendToLogger do.
FetchControl withinLimit(const std::function<bool()>& cancelled) {
  FetchControl c;
  c.deadline = std::chrono::steady_clock::now() + kNetworkTestLimit;
  c.cancelled = cancelled;
  return c;
}

Status writeToN3FJP(const moduleConfig& module, const std::string& text, const std::function<bool()>& cancelled) {
  // Taken before connecting, so the write gets only the time left: a connect of 4200 ms leaves
  // about 800 ms.
  auto deadline = std::chrono::steady_clock::now() + kNetworkTestLimit;
  tcpClient conn(cancelled);
  if (auto st = conn.connect(connectorAddress(module), connectorPort(module, kN3FJPDefaultPort), kNetworkTestLimit);
      !st) {
    return st;
  }
  // With nothing to send, the result still depends on the connect above.
  if (text.empty()) return {};
  auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
  // The time left can be zero or negative after a slow connect, hence the floor of 1 ms.
  return conn.writeAll(text, std::max(left, milliseconds(1)));
}

}  // namespace

// Trims and lower-cases the key before the lookup, so " FLDigi " gives "fldigi". A blank key means
// manual; an unknown one gives nullopt, which applyLoggerConfig answers with 400.
std::optional<std::string> acceptedActiveLogger(const std::string& key) {
  std::string k = toLower(trimSpace(key));
  if (k.empty()) k = "manual";
  if (k == "manual" || loggerSourceKeys().count(k) != 0) return k;
  return std::nullopt;
}

loggerOutcome applyLoggerConfig(appRuntime& rt, const std::string& activeLogger, bool autoStart,
                                const std::optional<moduleConfig>& module) {
  auto active = acceptedActiveLogger(activeLogger);
  if (!active) return failure(400, "Unsupported logger");
  if (module && isAllInterfaceAddress(module->Address)) return failure(400, "All-interface binding is refused");
  appConfig before;
  appConfig after;
  {
    std::unique_lock lock(rt.mu);
    before = rt.cfg;
    rt.cfg.ActiveLogger = *active;
    rt.cfg.LoggerAutoStart = autoStart;
    // A module sent along with manual is not stored, though its address has been checked.
    if (*active != "manual" && module) rt.cfg.Modules[*active] = *module;
    if (auto st = rt.saveConfig(); !st) return failure(500, st.message());
    after = rt.cfg;
  }
  // Runs with mu released, on two copies taken under one lock, so no other config change can fall
  // between them.
  if (auto st = applyLoggerChanges(rt, before, after); !st) return failure(500, st.message());
  loggerOutcome out = success("Logger settings saved and applied.");
  out.extra["active_logger"] = *active;
  return out;
}

// Probes the module passed in and not the stored one, so unsaved settings can be tried. An
// unreachable peer or unusable file gives 502, a missing path or port 400.
loggerOutcome testLogger(appRuntime& rt, const std::string& rawName, const moduleConfig& module,
                         const std::function<bool()>& cancelled) {
  std::string name = toLower(trimSpace(rawName));
  if (name == "n3fjp") {
    tcpClient conn(cancelled);
    auto st = conn.connect(connectorAddress(module), connectorPort(module, kN3FJPDefaultPort), kNetworkTestLimit);
    if (!st) return failure(502, st.message());
    return success("N3FJP TCP API accepted a connection.");
  }
  if (name == "fldigi") {
    auto version = xmlRPCCall(*rt.httpClient, withinLimit(cancelled), fldigiURL(module), "fldigi.name_version");
    if (!version) return failure(502, version.message());
    loggerOutcome out = success("FLDigi XML-RPC responded.");
    // A version that is not a string is given as its JSON text.
    out.extra["version"] = version->is_string() ? version->get<std::string>() : version->dump();
    return out;
  }
  if (name == "manual") return success("Manual analysis is ready.");
  if (name == "adif_watch") {
    std::string path = trimSpace(module.Path);
    if (path.empty()) return failure(400, "ADIF watch path is blank");
    auto stamp = platform::statFile(path);
    if (!stamp) return failure(502, stamp.message());
    if (!stamp->regular) return failure(502, path + " is not a regular file");
    loggerOutcome out = success("ADIF file is accessible.");
    out.extra["size"] = stamp->size;
    return out;
  }
  // For the remaining names only the port number is checked; nothing is bound or sent.
  if (module.Port > 0) {
    return success("UDP settings are valid. The connector becomes Receiving when the logger sends a packet.");
  }
  return failure(400, "Enter a UDP port");
}

// Refusals come before any network work: 409 for a logger without write-back, 403 when its
// connector is off. A failing peer gives 502, and success carries an empty message.
loggerOutcome sendToLogger(appRuntime& rt, const std::string& rawName, const std::string& call, const std::string& grid,
                           const std::function<bool()>& cancelled) {
  std::string name = toLower(trimSpace(rawName));
  if (name != "n3fjp" && name != "fldigi") {
    return failure(409, "Selected logger does not support safe write-back in this release");
  }
  moduleConfig module;
  {
    // The module is copied so that mu is not held during the network calls; a name without an
    // entry keeps the default module.
    std::shared_lock lock(rt.mu);
    if (auto it = rt.cfg.Modules.find(name); it != rt.cfg.Modules.end()) module = it->second;
  }
  const char* label = name == "n3fjp" ? "N3FJP" : "FLDigi";
  if (!rt.moduleEnabled(name)) {
    return failure(403, std::string(label) + " write-back is off: enable the " + label +
                            " connector in the Log Book and save the logger settings.");
  }
  if (name == "n3fjp") {
    if (auto st = writeToN3FJP(module, n3fjpWriteBack(call, grid), cancelled); !st) return failure(502, st.message());
    return success("");
  }
  FetchControl control = withinLimit(cancelled);
  std::string url = fldigiURL(module);
  // An empty value is skipped, so it does not blank the field in FLDigi. The call sign goes first
  // and stays set if the locator call then fails.
  if (!call.empty()) {
    if (auto r = xmlRPCCall(*rt.httpClient, control, url, "log.set_call", call); !r) return failure(502, r.message());
  }
  if (!grid.empty()) {
    if (auto r = xmlRPCCall(*rt.httpClient, control, url, "log.set_locator", grid); !r)
      return failure(502, r.message());
  }
  return success("");
}

}  // namespace lumivar
