/*
 * Builds the shared runtime, derives the configuration in force for this run, and handles shutdown
 * and background tasks. The overlay and browser override are applied only to copies, so saveConfig
 * writes cfg without them. Destruction runs closeAll but not joinTasks, so tasks must be joined
 * beforehand: destroying a joinable std::thread terminates the process.
 */
#include "server/app_runtime.hpp"

#include <utility>

#include "cluster/cluster_session.hpp"
#include "config/config_file.hpp"
#include "gps/gps_supervisor.hpp"
#include "launch/launch_mode.hpp"
#include "services/outbound_http.hpp"

namespace lumivar {

void applySafeOverlay(appConfig& cfg) {
  cfg.AllowShackNetwork = false;
  cfg.AutoConnectOnStart = false;
  for (auto& [key, m] : cfg.Modules) m.Enabled = false;
}

appRuntime::appRuntime(std::string launchMode, appConfig config, std::string configFile)
    : cfg(std::move(config)),
      mode(std::move(launchMode)),
      configPath(std::move(configFile)),
      httpClient(newIntegrationHTTPClient()) {
  // Tests the member, since launchMode has already been moved from.
  safeOverlay = mode == kModeSafe;
}

appRuntime::~appRuntime() { closeAll(); }

void appRuntime::signalShutdown() { shutdown.raise(); }

bool appRuntime::moduleEnabled(const std::string& key) const {
  std::shared_lock lock(mu);
  if (safeOverlay) return false;
  auto it = cfg.Modules.find(key);
  return it != cfg.Modules.end() && it->second.Enabled;
}

appConfig appRuntime::effectiveConfigLocked() const {
  appConfig c = cfg;
  if (safeOverlay) applySafeOverlay(c);
  if (!browserModeOverride.empty()) c.BrowserLaunchMode = browserModeOverride;
  return c;
}

Status appRuntime::saveConfig() { return writeConfigFile(configPath, cfg); }

void appRuntime::closeAll() {
  stopGPS(*this);
  stopCluster(*this);
  // Connectors are collected under each lock in turn but closed after both are released, so a slow
  // close blocks no other user of the state. The emptied lists leave a repeated call nothing to
  // close here.
  std::vector<std::shared_ptr<Closable>> toClose;
  {
    std::lock_guard loggerLock(loggerMu);
    for (auto& [name, l] : listenerNames) toClose.push_back(l);
    listenerNames.clear();
  }
  {
    std::unique_lock lock(mu);
    for (auto& l : listeners) toClose.push_back(l);
    listeners.clear();
  }
  for (auto& l : toClose) {
    if (l) l->close();
  }
}

void appRuntime::startTask(std::function<void()> fn) {
  std::lock_guard lock(tasksMu_);
  tasks_.emplace_back(std::move(fn));
}

void appRuntime::joinTasks() {
  std::vector<std::thread> running;
  {
    std::lock_guard lock(tasksMu_);
    // Joining happens outside the lock, so a task that calls startTask meanwhile cannot deadlock;
    // its new thread waits for the next joinTasks.
    running.swap(tasks_);
  }
  for (auto& t : running) {
    if (t.joinable()) t.join();
  }
}

void appRuntime::signalShutdownAfter(std::chrono::milliseconds delay) {
  startTask([this, delay] {
    shutdown.waitFor(delay);
    signalShutdown();
  });
}

}  // namespace lumivar
