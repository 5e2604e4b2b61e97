/*
 * Runs the UDP listeners and the selected logger's connector, with one closable handle and one
 * status text per key, both kept in the runtime under loggerMu. A full start goes through
 * startListenersAndLogger, while applyLoggerChanges compares two configurations and touches only
 * what differs. Both use startNamedUDP for datagram modules and startSelectedLogger for the active
 * logger, and both collect failures so that one bad port does not hold back the rest. Connector
 * starters must be registered before a connector key is started.
 */
#include "integrations/logger_control.hpp"

#include <spdlog/spdlog.h>

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "common/text.hpp"
#include "integrations/datagram_dispatch.hpp"
#include "integrations/udp_socket.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

namespace {

// Guards the starter table only. Starters are copied out under it and called after it is released,
// so a starter may take other locks.
std::mutex connectorsMu;
std::map<std::string, loggerConnectorStarter>& connectorStarters() {
  static std::map<std::string, loggerConnectorStarter> starters;
  return starters;
}

// Must agree with the registered starters: a key accepted here without one makes
// startSelectedLogger fail, and a registered key left out here is treated as a plain UDP logger.
bool hasConnectorTask(const std::string& key) { return key == "n3fjp" || key == "fldigi" || key == "adif_watch"; }

std::string joinFailures(const std::vector<std::string>& failures) {
  std::string out;
  for (const auto& f : failures) out += (out.empty() ? "" : "; ") + f;
  return out;
}

// The module settings as saved; whether a module runs is asked of moduleEnabled alone.
appConfig currentConfig(appRuntime& rt) {
  std::shared_lock lock(rt.mu);
  return rt.cfg;
}

}  // namespace

void registerLoggerConnector(const std::string& key, loggerConnectorStarter start) {
  std::lock_guard lock(connectorsMu);
  connectorStarters()[key] = std::move(start);
}

void setLoggerStatus(appRuntime& rt, const std::string& key, const std::string& text) {
  std::lock_guard lock(rt.loggerMu);
  rt.loggerStatus[key] = text;
}

// The handle is moved out of the map under the lock and closed after it, because the reader being
// waited for may itself be waiting for loggerMu in setLoggerStatus. A key with no handle still
// ends as "stopped".
void stopLogger(appRuntime& rt, const std::string& key) {
  std::shared_ptr<Closable> handle;
  {
    std::lock_guard lock(rt.loggerMu);
    if (auto it = rt.listenerNames.find(key); it != rt.listenerNames.end()) {
      handle = std::move(it->second);
      rt.listenerNames.erase(it);
    }
  }
  if (handle) handle->close();  // waits for the reader, so its last "receiving" lands before "stopped"
  setLoggerStatus(rt, key, "stopped");
}

Status startNamedUDP(appRuntime& rt, const std::string& key, const moduleConfig& module) {
  std::string address = trimSpace(module.Address);
  // Checked before stopLogger, so a bad port leaves the running listener alone; a bind error comes
  // after it and leaves the key stopped.
  if (module.Port < 1 || module.Port > 65535) return Error{"invalid UDP port"};
  stopLogger(rt, key);
  if (address.empty()) address = "127.0.0.1";
  int port = static_cast<int>(module.Port);
  auto bound = udpSocket::bind(address, port);
  if (!bound) return Error{bound.message()};
  std::shared_ptr<udpSocket> sock = *bound;
  std::shared_ptr<Closable> displaced;
  {
    std::lock_guard lock(rt.loggerMu);
    auto& slot = rt.listenerNames[key];
    displaced = std::move(slot);  // a concurrent start of the same key: the later one stays
    slot = sock;
    rt.loggerStatus[key] = "listening";
  }
  if (displaced) displaced->close();
  spdlog::info("{} UDP listener bound at {}", key, udpListenAddress(address, port));
  // Reading begins only after "listening" is stored, otherwise a quick first datagram's
  // "receiving" could be overwritten. The callback holds rt by reference, so the runtime must
  // outlive the socket's reader.
  sock->start([&rt, key](std::string_view bytes, const std::string& remote) {
    decodedDatagram d = decodeDatagram(key, bytes);
    d.data["remote"] = remote;
    rt.addEvent("", key, d.type, std::move(d.data), d.raw);
    setLoggerStatus(rt, key, "receiving");
  });
  return {};
}

Status startSelectedLogger(appRuntime& rt) {
  appConfig cfg = currentConfig(rt);
  std::string key = toLower(trimSpace(cfg.ActiveLogger));
  if (key.empty() || key == "manual") return {};
  auto it = cfg.Modules.find(key);
  // An absent or switched-off module is a normal state, reported through the status and not as an
  // error.
  if (it == cfg.Modules.end() || !rt.moduleEnabled(key)) {
    setLoggerStatus(rt, key, "disabled");
    return {};
  }
  if (!hasConnectorTask(key)) {
    setLoggerStatus(rt, key, "listening");  // served by its UDP listener
    return {};
  }
  loggerConnectorStarter start;
  {
    std::lock_guard lock(connectorsMu);
    if (auto s = connectorStarters().find(key); s != connectorStarters().end()) start = s->second;
  }
  // Also reached when the key was registered with nullptr, which is stored as an empty function.
  if (!start) return Error{"no " + key + " connector in this build"};
  return start(rt, it->second);
}

namespace {

// A non-null prefix runs startSelectedLogger for whatever logger is active and labels its failure
// with the prefix. With null, only loggers with a connector task are started, and the failure
// carries the logger's own key.
Status startListenersAndLogger(appRuntime& rt, const char* loggerPrefix) {
  appConfig cfg = currentConfig(rt);
  std::vector<std::string> failures;
  for (const auto& key : udpModuleKeys()) {
    auto it = cfg.Modules.find(key);
    if (it == cfg.Modules.end() || !rt.moduleEnabled(key)) continue;
    if (auto st = startNamedUDP(rt, key, it->second); !st) failures.push_back(key + ": " + st.message());
  }
  std::string active = toLower(trimSpace(cfg.ActiveLogger));
  if (cfg.LoggerAutoStart && (loggerPrefix != nullptr || hasConnectorTask(active))) {
    if (auto st = startSelectedLogger(rt); !st) {
      failures.push_back((loggerPrefix != nullptr ? std::string(loggerPrefix) : active) + ": " + st.message());
    }
  }
  if (failures.empty()) return {};
  return Error{joinFailures(failures)};
}

}  // namespace

Status startConfiguredListeners(appRuntime& rt) { return startListenersAndLogger(rt, "logger"); }

namespace {

const moduleConfig* findModule(const appConfig& cfg, const std::string& key) {
  auto it = cfg.Modules.find(key);
  return it == cfg.Modules.end() ? nullptr : &it->second;
}

bool sameModule(const appConfig& a, const appConfig& b, const std::string& key) {
  const moduleConfig* x = findModule(a, key);
  const moduleConfig* y = findModule(b, key);
  // With a null on either side the pointers are compared: absent in both counts as the same,
  // absent in one as a change.
  if (x == nullptr || y == nullptr) return x == y;
  return *x == *y;
}

bool isRunning(appRuntime& rt, const std::string& key) {
  std::lock_guard lock(rt.loggerMu);
  auto it = rt.listenerNames.find(key);
  return it != rt.listenerNames.end() && it->second != nullptr;
}

std::string activeKey(const appConfig& cfg) { return toLower(trimSpace(cfg.ActiveLogger)); }

}  // namespace

Status applyLoggerChanges(appRuntime& rt, const appConfig& before, const appConfig& after) {
  std::vector<std::string> failures;
  for (const auto& key : udpModuleKeys()) {
    const moduleConfig* module = findModule(after, key);
    bool wanted = module != nullptr && rt.moduleEnabled(key);
    bool changed = !sameModule(before, after, key);
    if (changed && !wanted) stopLogger(rt, key);
    // A listener that could not start earlier (a port in use, say) gets another try with every save.
    if (wanted && (changed || !isRunning(rt, key))) {
      if (auto st = startNamedUDP(rt, key, *module); !st) failures.push_back(key + ": " + st.message());
    }
  }
  std::string oldActive = activeKey(before);
  std::string newActive = activeKey(after);
  // With n3fjp active before and after, a new n3fjp port counts as a change, while a new wsjtx
  // port does not and leaves the N3FJP connection up.
  bool selectionChanged = oldActive != newActive || before.LoggerAutoStart != after.LoggerAutoStart ||
                          (!newActive.empty() && !sameModule(before, after, newActive));
  // The old connector goes first, even when its key stays selected, so a changed module entry is
  // picked up by a fresh start below.
  if (selectionChanged && hasConnectorTask(oldActive)) stopLogger(rt, oldActive);
  bool connectorDown = hasConnectorTask(newActive) && !isRunning(rt, newActive);
  if (after.LoggerAutoStart && (selectionChanged || connectorDown)) {
    if (auto st = startSelectedLogger(rt); !st) failures.push_back(newActive + ": " + st.message());
  } else if (selectionChanged && hasConnectorTask(newActive)) {
    stopLogger(rt, newActive);
  }
  if (failures.empty()) return {};
  return Error{joinFailures(failures)};
}

Status restartLoggerConnectors(appRuntime& rt) {
  // All keys are stopped before anything starts, so a port given up by one module is free for
  // another.
  for (const auto& key : loggerSourceKeys()) stopLogger(rt, key);
  return startListenersAndLogger(rt, nullptr);
}

}  // namespace lumivar
