/*
 * Completes and checks the GPS settings in place, and passes the port and speed to connectGPS, or
 * stops the receiver, when settings change or the program starts.
 */
#include "gps/gps_config.hpp"

#include <spdlog/spdlog.h>

#include <mutex>
#include <shared_mutex>

#include "common/text.hpp"
#include "gps/gps_port.hpp"
#include "gps/gps_supervisor.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

// On an error cfg may already be partly rewritten: a bad stale time is found only after baud and
// port were set.
Status validateGPSSettings(appConfig& cfg) {
  if (cfg.GPSBaud == 0) cfg.GPSBaud = 4800;
  if (!gpsBaudSupported(cfg.GPSBaud)) return Error{"unsupported GPS baud rate"};
  cfg.GPSPort = trimSpace(cfg.GPSPort);
  if (!cfg.GPSPort.empty()) {
    auto port = normalizeGPSPort(cfg.GPSPort, true);
    if (!port) return port.status();
    cfg.GPSPort = *port;
  }
  if (cfg.GPSStaleSeconds == 0) cfg.GPSStaleSeconds = 15;
  if (cfg.GPSStaleSeconds < 3 || cfg.GPSStaleSeconds > 300) return Error{"GPS stale threshold must be 3-300 seconds"};
  return {};
}

Status applyGPSSettings(appRuntime& rt, const appConfig& cfg) {
  if (cfg.GPSAutoConnect && !trimSpace(cfg.GPSPort).empty()) return connectGPS(rt, cfg.GPSPort, cfg.GPSBaud);
  stopGPS(rt);
  return {};
}

void autoConnectGPS(appRuntime& rt) {
  appConfig cfg;
  {
    // The settings are copied under the lock and used after its release, so connectGPS runs
    // without this lock on rt.mu.
    std::shared_lock lock(rt.mu);
    cfg = rt.cfg;
  }
  if (!cfg.GPSAutoConnect || trimSpace(cfg.GPSPort).empty()) return;
  if (auto st = connectGPS(rt, cfg.GPSPort, cfg.GPSBaud); !st)
    spdlog::info("GPS auto-connect failed: {}", st.message());
}

}  // namespace lumivar
