// The host's one runtime object. It lives for the whole process and owns all host state; every handler
// and every long-lived task shares it.
//
// Lock order: loggerMu before mu (never the other way round); gpsMu is never held together with mu;
// localWindowMu is taken alone; qrzAuthMu or hamqthAuthMu before callbookMu, and callbookMu never
// together with mu. Each lock is held only while copying or changing state, never across
// network I/O.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "callbook/provider_status.hpp"
#include "cluster/cluster_runtime.hpp"
#include "common/result.hpp"
#include "config/app_config.hpp"
#include "gps/gps_port.hpp"
#include "gps/gps_status.hpp"
#include "integrations/event_log.hpp"
#include "server/closable.hpp"
#include "server/login_throttle.hpp"
#include "server/shutdown_signal.hpp"

namespace lumivar {

class HttpFront;
class IntegrationHTTPClient;

class appRuntime {
 public:
  using Clock = std::chrono::steady_clock;

  appRuntime(std::string launchMode, appConfig config, std::string configFile);
  /** Closes what is still open (closeAll), so no connector outlives the state it writes to. */
  ~appRuntime();
  appRuntime(const appRuntime&) = delete;
  appRuntime& operator=(const appRuntime&) = delete;

  // ---- guarded by mu ----
  mutable std::shared_mutex mu;
  appConfig cfg;
  std::string mode;  // set once
  std::string bind;
  std::string localBind;
  std::string launchURL;
  std::string lanNotice;
  std::string lanRemoteBind;
  bool lanRemoteReady = false;
  std::string lanWarning;
  std::deque<integrationEvent> events;
  uint64_t lastEventSeq = 0;  // the seq of the newest event appended, 0 before the first
  /** Notified after each appended event; waiters wait with a shared lock of mu. */
  std::condition_variable_any eventArrived;
  std::map<std::string, std::string> lastContact;
  std::vector<std::shared_ptr<Closable>> listeners;
  std::string clusterLoginState;
  std::string clusterLastError;
  bool clusterConnected = false;
  // Redials after the node dropped a session: the attempt under way (0: none), and a counter that any
  // operator connect, disconnect, offline mark or shutdown moves on, which ends a redial loop.
  int clusterRedialAttempt = 0;
  uint64_t clusterRedialEpoch = 0;
  HttpFront* server = nullptr;

  // ---- guarded by loggerMu ----
  // listenerNames lives here too: some paths change it while managing connectors, others while
  // applying shack-network access, and one lock for it keeps those from racing.
  std::mutex loggerMu;
  std::map<std::string, std::shared_ptr<Closable>> listenerNames;
  std::map<std::string, std::string> loggerStatus;
  std::map<std::string, nlohmann::json> loggerLastContact;

  // ---- the shutdown signal ----
  ShutdownSignal shutdown;

  // ---- guarded by localWindowMu (the last four are set during start-up, while the server already answers) ----
  std::mutex localWindowMu;
  struct LocalWindowSession {
    Clock::time_point lastSeen;
    std::string instance;  // the page load that last opened or pinged the session (may be empty)
  };
  std::map<std::string, LocalWindowSession> localWindows;
  uint64_t localWindowGeneration = 0;
  bool localWindowSeen = false;
  bool windowManaged = false;
  Clock::time_point windowLaunchTime{};
  Clock::duration windowCloseGrace = std::chrono::milliseconds(2500);
  Clock::duration windowStaleAfter = std::chrono::seconds(120);

  std::string configPath;  // set once
  /** The per-user instance key (set once at start, before serving; empty: this instance proves
   *  nothing and no other process of the user hands over to it). */
  std::string instanceKey;
  /** The one outbound HTTP client (safe for concurrent use); made with the runtime. */
  std::shared_ptr<IntegrationHTTPClient> httpClient;
  /** ORVEX_BROWSER_MODE, normalised, when it replaced the configured browser-launch mode for this run
   *  (set once at start). Like the Safe Mode overlay it stays out of cfg, so the configuration endpoint
   *  shows and saves the operator's own choice. */
  std::string browserModeOverride;
  std::string lastDownloadedUpdate;        // guarded by mu
  std::string lastDownloadedUpdateSHA256;  // its digest, checked again just before it is started (mu)
  std::atomic<bool> updateDownloadRunning{false};
  LoginThrottle loginThrottle;  // wrong station tokens per address; has its own lock
  std::mutex shackApplyMu;      // one apply of shack-network access at a time (taken before loggerMu)
  std::mutex operatorStateMu;   // the portable operator-state file: one read or write at a time

  /** Safe Mode: for this run every module is off and shack-network access and auto-connect are
   *  cleared. Kept apart from cfg so that a save made in Safe Mode stores the operator's real
   *  settings, not "everything disabled". */
  bool safeOverlay = false;

  // ---- DX cluster (cluster/cluster_session.hpp) ----
  // clusterConn is guarded by mu like the cluster texts above, and clusterConnected mirrors it.
  std::shared_ptr<ClusterSession> clusterConn;
  std::mutex clusterWriteMu;  // held for each line written to the node
  clusterTimings clusterTiming = defaultClusterTimings();
  ClusterTasks clusterTasks;  // the session readers; closeAll joins them

  // ---- callbooks (callbook/callbook_sessions.hpp) ----
  // One login per provider at a time: its auth lock is held across the login request, so lookups that
  // wait for it find the session the login stored. callbookMu guards the session fields and the status
  // map and is never held across a request.
  std::mutex qrzAuthMu;
  std::mutex hamqthAuthMu;
  std::mutex callbookMu;
  std::string qrzSessionKey;
  std::string hamqthSessionID;
  std::chrono::system_clock::time_point hamqthSessionUntil{};
  std::map<std::string, callbookProviderStatus> callbookStatus = initialCallbookStatus();

  // ---- GPS receiver (gps/gps_supervisor.hpp) ----
  // gpsMu guards the three members after it. It is never held together with mu, and never while a
  // port is opened, read or closed.
  mutable std::shared_mutex gpsMu;
  std::stop_source gpsCancel{std::nostopstate};
  std::shared_ptr<platform::SerialPort> gpsStream;
  gpsRuntimeStatus gpsStatus;
  gpsAccess gpsIO = serialGPSAccess();  // replaced by tests before any use
  gpsTimings gpsTiming;
  // gpsControlMu makes connecting and stopping one step at a time and guards the supervision task,
  // which is declared last so that it is stopped and joined before anything it uses goes away.
  std::mutex gpsControlMu;
  std::jthread gpsTask;

  /** Raises the shutdown signal once; later calls do nothing. */
  void signalShutdown();

  /** The Enabled flag of a module as this run sees it (Safe Mode turns every module off); false for
   *  an unknown key. Takes the read lock. */
  bool moduleEnabled(const std::string& key) const;

  /** The configuration as this run applies it: cfg with the Safe Mode overlay and the browser-mode
   *  override. Caller holds mu. */
  appConfig effectiveConfigLocked() const;

  /** Writes cfg to configPath. The caller holds the write lock of mu. */
  Status saveConfig();

  /** Appends an event to the log (500 entries at most) and stamps the source's last contact. An empty
   *  time means now. Safe from any thread. */
  void addEvent(const std::string& time, const std::string& source, const std::string& type, nlohmann::json data,
                const std::string& raw = "");

  /** Stamps the last-contact time of `key` with now. */
  void touch(const std::string& key);

  /** Closes every listener and connection the runtime owns. */
  void closeAll();

  /** Runs `fn` on a thread of its own that the runtime joins before it goes away. Such tasks must end
   *  soon after the shutdown signal. */
  void startTask(std::function<void()> fn);
  /** Waits for every task started with startTask. Call after the shutdown signal. */
  void joinTasks();

  /** Raises the shutdown signal after `delay`, so that a reply can still leave first. */
  void signalShutdownAfter(std::chrono::milliseconds delay);

 private:
  std::mutex tasksMu_;
  std::vector<std::thread> tasks_;
};

/** Applies the Safe Mode overlay to a configuration. */
void applySafeOverlay(appConfig& cfg);

}  // namespace lumivar
