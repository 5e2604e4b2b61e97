/*
 * Starts the local server, opens the operator's window and stays until shutdown is signalled.
 * runIntegration loads the configuration, builds runtime, routes and front, and binds the loopback
 * port; if that port is taken it either hands over to a running instance or binds another port. It
 * then starts listeners, waits until its own ready endpoint answers, and opens the window. Once
 * the front serves, every way out clears the termination target and goes through stopServer, which
 * owns the decision to free the server's parts or leave them allocated.
 */
#include "server/run_integration.hpp"

#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "common/clock.hpp"
#include "common/timings.hpp"
#include "config/config_file.hpp"
#include "gps/gps_config.hpp"
#include "integrations/logger_connectors.hpp"
#include "integrations/logger_control.hpp"
#include "launch/browser_mode.hpp"
#include "launch/identity.hpp"
#include "launch/instance_key.hpp"
#include "launch/instance_probe.hpp"
#include "launch/native_window.hpp"
#include "launch/paths.hpp"
#include "launch/termination_relay.hpp"
#include "launch/window_launch.hpp"
#include "platform/installation.hpp"
#include "server/app_runtime.hpp"
#include "server/http_front.hpp"
#include "server/route_table.hpp"
#include "server/shack_network.hpp"
#include "server/window_sessions.hpp"

namespace lumivar {

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds kProbeTimeout{1200};
constexpr milliseconds kReadyLimit{8000};
constexpr milliseconds kGracefulStop{3000};

// Everything the server consists of. It is kept on the heap and, when requests are still running at
// the end of the graceful stop, deliberately never freed: their threads may still use it while the
// process ends.
struct ServerParts {
  // Members are destroyed in reverse order, so the front goes before the routes and the runtime it
  // was constructed with.
  std::unique_ptr<appRuntime> rt;
  RouteTable routes;
  std::unique_ptr<HttpFront> front;
};

// Another process listens on the configured port. When it is this program in the same mode, open a
// window onto it and report that this process has nothing more to do.
std::optional<Status> handOverToRunningInstance(const std::string& mode, const std::string& address,
                                                const std::string& browserMode, const std::string& instanceKey) {
  // Without a key of our own nothing can show that the listener runs for this user: start our own.
  if (instanceKey.empty()) return std::nullopt;
  auto probe = probeExistingAnalyzer("http://" + address, kProbeTimeout, instanceKey);
  if (!probe) spdlog::info("not handing over to the listener at {}: {}", address, probe.message());
  // An empty result tells the caller to start its own server on another port. A different product
  // or mode counts the same as a failed probe.
  if (!probe || probe->Name != kProductName || probe->Mode != mode) return std::nullopt;
  spdlog::info("existing {} server {} version {} is ready; reopening it", mode, probe->Bind, probe->Version);
  std::string url = "http://" + address + "/?mode=" + mode;
  std::printf("%s is already running in %s mode at %s\n", kProductName, mode.c_str(), url.c_str());
  std::fflush(stdout);
  if (auto st = reopenExistingAnalyzerWindow(url, browserModeForThisRun(browserMode, url)); !st) {
    // The listener is the right instance but its window did not open. This is an error, not an
    // empty result, so the caller ends instead of starting a second server beside it.
    return Status(Error{"existing analyzer is running at " + address +
                        ", but its operator window could not be opened: " + st.message()});
  }
  return Status{};
}

std::atomic<bool> requestsLeftRunning{false};

// Takes ownership of `parts`; the caller must not touch it, or references into it, afterwards. The
// runtime's tasks are ended and joined before the front shuts down, so when the parts are deleted
// neither tasks nor requests still use them.
void stopServer(ServerParts* parts, milliseconds grace) {
  parts->rt->signalShutdown();  // ends the runtime's own tasks
  parts->rt->closeAll();
  parts->rt->joinTasks();
  if (!parts->front->shutdown(grace)) {
    // Left allocated on purpose (see ServerParts).
    spdlog::info("requests still running after {}; ending without them", formatMillis(grace));
    requestsLeftRunning = true;
    return;
  }
  delete parts;
}

// Only a failing native window is returned as an error. A browser that does not open leaves the
// server running, because the operator can still open the page by hand.
Status openOperatorWindow(appRuntime& rt, const std::string& configuredMode) {
  std::string url;
  {
    std::shared_lock lock(rt.mu);
    url = rt.launchURL;
  }
  std::string browserMode = browserModeForThisRun(configuredMode, url);
  // Sessions are swept in every mode, so that pages opened by hand (browser mode "none", or beside the
  // native window) cannot grow the table; only managed windows can stop the server.
  bool managed = browserMode != kBrowserWebView2 && browserMode != kBrowserNone;
  {
    // The server already answers: a page's close or the session sweep may read these at any moment.
    std::lock_guard lock(rt.localWindowMu);
    // Both fields are set before monitorLocalWindows starts, so the sweep begins with this
    // launch's time and mode.
    rt.windowManaged = managed;
    rt.windowLaunchTime = appRuntime::Clock::now();
  }
  monitorLocalWindows(rt);
  if (browserMode == kBrowserWebView2) {
    std::string windowURL = testWindowURL().empty() ? url : testWindowURL();
    // The window gets both directions of the shutdown: the signal to watch, and a callback that
    // raises it.
    auto st = runNativeAppWindow(windowURL, &rt.shutdown, [&rt] { rt.signalShutdown(); });
    if (!st) {
      std::string launcher = platform::diagnosticBrowserLauncher();
      rt.addEvent("", "window", "native_window_failed", {{"error", st.message()}, {"diagnostic_launcher", launcher}});
      return Error{"the ORVEX application window could not initialize: " + st.message() + ". Use " + launcher +
                   " only to collect diagnostics"};
    }
    return {};
  }
  if (!launchAppWindowWithRetry(url, browserMode, 2) && managed) {
    spdlog::info("browser could not be opened automatically; the server will stop if no local window connects");
  }
  return {};
}

}  // namespace

bool serverLeftRequestsRunning() { return requestsLeftRunning; }

int chooseLoopbackPort(int64_t configured) {
  // The range is tested on the 64-bit value before it is narrowed, so an oversized number cannot
  // wrap into a valid port. 1024 and 65535 are accepted; 80 or 70000 gives the default.
  return (configured >= 1024 && configured <= 65535) ? static_cast<int>(configured) : static_cast<int>(kDefaultPort);
}

Status runIntegration(const std::string& mode) {
  std::string path = configFilePath();
  LoadedConfig loaded = readConfigFile(path);
  if (loaded.damaged) {
    spdlog::info("configuration file {} could not be read ({}); using the defaults", path, loaded.problem);
  }
  auto* parts = new ServerParts;
  parts->rt = std::make_unique<appRuntime>(mode, loaded.cfg, path);
  appRuntime& rt = *parts->rt;
  // When the mode in effect differs from the one in the file, rt.cfg keeps the file's value and
  // the other is held apart as an override. loaded.cfg is left as it was, so a handover below
  // still uses the mode in effect.
  if (!loaded.fileBrowserLaunchMode.empty() && loaded.cfg.BrowserLaunchMode != loaded.fileBrowserLaunchMode) {
    rt.browserModeOverride = loaded.cfg.BrowserLaunchMode;
    rt.cfg.BrowserLaunchMode = loaded.fileBrowserLaunchMode;
  }
  if (auto key = loadInstanceKey(appDataDir()); key) {
    rt.instanceKey = *key;
  } else {
    spdlog::info("instance key unavailable ({}); this instance will not take over another's start", key.message());
  }
  rt.windowCloseGrace = timings().windowCloseGrace;
  rt.windowStaleAfter = timings().windowStaleAfter;
  rt.gpsTiming.reconnectFirst = timings().gpsReconnectFirst;
  rt.gpsTiming.reconnectMax = timings().gpsReconnectMax;
  rt.gpsTiming.detectLimit = timings().gpsDetectLimit;
  rt.gpsTiming.detectTry = timings().gpsDetectTry;
  parts->routes = buildRouteTable(rt);
  parts->front = std::make_unique<HttpFront>(rt, parts->routes);

  int port = chooseLoopbackPort(loaded.cfg.Port);
  auto bound = parts->front->bindLoopback(port);
  if (!bound) {
    auto handed = handOverToRunningInstance(mode, "127.0.0.1:" + std::to_string(port), loaded.cfg.BrowserLaunchMode,
                                            rt.instanceKey);
    if (handed) {
      // Nothing is being served yet, so a plain delete is enough here. The result is returned
      // whether the handover succeeded or failed.
      delete parts;
      return *handed;
    }
    // Port 0 lets the system pick a free port. The real number comes back in `bound`, which is why
    // the address below is built from it and not from `port`.
    bound = parts->front->bindLoopback(0);
  }
  if (!bound) {
    delete parts;
    return Error{"could not start the local control listener: " + bound.message()};
  }

  std::string address = "127.0.0.1:" + std::to_string(*bound);
  auto boundAt = Clock::now();
  {
    std::unique_lock lock(rt.mu);
    rt.bind = address;
    rt.localBind = address;
    rt.server = parts->front.get();
    rt.lanWarning.clear();
  }
  spdlog::info("{} local listener bound at {}", mode, address);
  registerLoggerConnectors();
  // Optional listeners and shack-network access may fail without ending start-up; the local page
  // is still usable and can show the problem.
  if (auto st = startConfiguredListeners(rt); !st)
    spdlog::info("one or more optional listeners failed: {}", st.message());

  // A failure while serving raises the shutdown signal, which releases the wait at the end of this
  // function.
  parts->front->serve([&rt](const std::string& err) {
    spdlog::info("{} server failed: {}", "local control", err);
    rt.signalShutdown();
  });
  // The callback refers to the runtime, so it must be cleared before stopServer may delete it.
  // Each exit below does so first.
  TerminationRelay::instance().setTarget([&rt] { rt.signalShutdown(); });

  if (auto st = applyShackNetworkAccess(rt); !st) spdlog::info("shack-network startup notice: {}", st.message());

  std::string launchURL = "http://" + address + "/?mode=" + mode;
  {
    std::unique_lock lock(rt.mu);
    rt.launchURL = launchURL;
  }

  auto waitStart = Clock::now();
  if (auto st = waitForServerReady("http://" + address + "/api/ready", kReadyLimit); !st) {
    spdlog::info("local listener readiness failed: {}", st.message());
    TerminationRelay::instance().setTarget({});
    // No window has been opened yet, so there is no reason to give requests any grace.
    stopServer(parts, milliseconds(0));
    return st;
  }
  auto readyAt = Clock::now();
  spdlog::info("{} local listener ready after {} (bind-to-ready {})", mode, formatMillis(readyAt - waitStart),
               formatMillis(readyAt - boundAt));
  std::printf("%s %s mode ready at %s\n", kProductName, mode.c_str(), launchURL.c_str());
  std::fflush(stdout);

  std::string warning;
  std::string remoteBind;
  bool remoteReady = false;
  std::string browserMode;
  {
    // effectiveConfigLocked expects the lock to be held. The values are copied out so that the
    // event is added and the window opened without it.
    std::shared_lock lock(rt.mu);
    warning = rt.lanWarning;
    remoteBind = rt.lanRemoteBind;
    remoteReady = rt.lanRemoteReady;
    browserMode = rt.effectiveConfigLocked().BrowserLaunchMode;
  }
  if (!warning.empty()) {
    rt.addEvent(
        "", "lan", "startup_notice",
        {{"message", warning}, {"local_bind", address}, {"remote_bind", remoteBind}, {"remote_ready", remoteReady}});
  }

  autoConnectGPS(rt);

  // Despite its name, `failure` tests true on success, so this branch runs only when the window
  // could not be opened.
  if (auto failure = openOperatorWindow(rt, browserMode); !failure) {
    TerminationRelay::instance().setTarget({});
    stopServer(parts, milliseconds(0));
    return failure;
  }

  // The normal life of the server is spent here, until the window, a termination request, an exit
  // or a listener failure signals shutdown.
  rt.shutdown.wait();
  TerminationRelay::instance().setTarget({});
  spdlog::info("{} server stopping", mode);
  stopServer(parts, kGracefulStop);
  return {};
}

}  // namespace lumivar
