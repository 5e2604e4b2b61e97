/*
 * Runs the host from its arguments to its exit status. Information requests are answered first;
 * otherwise the stop handler, log and configuration are set up before one mode runs to its end. A
 * mode that fails is logged and reported to the user, yet the exit status stays 0.
 */
#include "launch/process_entry.hpp"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>

#include "config/config_file.hpp"
#include "launch/browser_mode.hpp"
#include "launch/diag_log.hpp"
#include "launch/identity.hpp"
#include "launch/launch_mode.hpp"
#include "launch/modes.hpp"
#include "launch/offline_mode.hpp"
#include "launch/paths.hpp"
#include "launch/startup_error.hpp"
#include "launch/termination_relay.hpp"
#include "platform/signals.hpp"
#include "platform/system_info.hpp"
#include "server/run_integration.hpp"

namespace lumivar {

int runProcess(const std::vector<std::string>& args) {
  // --help and --version answer and leave before anything starts: no log, no server, no window.
  if (auto info = informationRequest(args)) {
    std::fputs(info->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // The handler only fires the relay, whose target is set later, for example by a native window
  // running without a server.
  platform::onTerminationRequest([] { TerminationRelay::instance().fire(); });
  openDiagnosticLog(diagnosticLogPath());

  std::string mode = parseLaunchMode(args);
  if (int n = removeInterruptedSaves(configFilePath()); n > 0) {
    spdlog::info("removed {} temporary files left by an interrupted configuration save", n);
  }
  appConfig cfg = loadConfig(configFilePath());
  spdlog::info("starting {} {} mode={} browser={} on {}/{}", kProductName, kVersionLabel, mode,
               normalizeBrowserLaunchMode(cfg.BrowserLaunchMode), platform::osName(), platform::archName());
  if (std::string root = portableRootDir(); !root.empty()) {
    spdlog::info("portable operator state root={}; WebView2/cache/temp remain on local Windows storage", root);
  }

  if (mode == kModeOffline) {
    if (auto st = runOffline(cfg.BrowserLaunchMode); !st) {
      spdlog::info("offline launch failed: {}", st.message());
      showStartupError("Local / Offline Mode could not start", st);
    }
  } else if (auto st = runIntegration(mode); !st) {
    spdlog::info("{} launch failed: {}", mode, st.message());
    showStartupError(modeStartFailureTitle(mode), st);
  }

  // A mode switch may have left a relaunch thread sleeping, and returning now would end it before
  // the new process starts. The log closes afterwards because that thread can still report a
  // failed start.
  waitForPendingRelaunches();
  closeDiagnosticLog();
  if (serverLeftRequestsRunning()) {
    // _Exit skips static destructors, which requests still running could otherwise race with, and
    // need not flush stdio, so the streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}

}  // namespace lumivar
