/*
 * Turns a browser mode into a started window. launchAppWindow normalises the mode and picks the
 * default browser or the application-window browsers; launchAppWindowWithRetry repeats it, and
 * reopenExistingAnalyzerWindow adds the native window and reports a Status. Browser starts go
 * through startDetachedCommand, so true means a command was reported started, not that the page
 * appeared.
 */
#include "launch/window_launch.hpp"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "launch/browser_mode.hpp"
#include "launch/native_window.hpp"
#include "launch/paths.hpp"
#include "platform/dialog.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace lumivar {

namespace {

bool launchEdgeApp(const std::string& url) {
  std::string profile = joinPath(appDataDir(), "EdgeProfile");
  // A missing profile folder is only logged; the browsers are still tried with its path.
  if (auto st = platform::ensureDir(profile, 0755); !st) {
    spdlog::info("browser profile folder unavailable: {}", st.message());
  }
  for (const auto& cmd : platform::appWindowBrowserCommands(url, profile)) {
    if (startDetachedCommand(cmd)) return true;
  }
  // Reached when the list is empty or no command in it could be started.
  if (auto st = launchDefaultBrowser(url); !st) {
    spdlog::info("Edge unavailable and default browser launch failed: {}", st.message());
    return false;
  }
  return true;
}

}  // namespace

std::string browserModeForThisRun(const std::string& configured, const std::string& url) {
  std::string mode = normalizeBrowserLaunchMode(configured);
  if (mode == kBrowserNone || platform::hasDisplay()) return mode;
  spdlog::info("no desktop display available; browser mode none for this run; application URL: {}", url);
  std::printf("No desktop display found, so no window was opened. Open %s in a browser.\n", url.c_str());
  // Flushed because stdout is normally fully buffered when it is not a terminal, and the address
  // would then appear late.
  std::fflush(stdout);
  return kBrowserNone;
}

Status startDetachedCommand(const platform::Command& cmd) { return platform::startDetached(cmd.program, cmd.args); }

Status launchDefaultBrowser(const std::string& url) {
  return startDetachedCommand(platform::defaultBrowserCommand(url));
}

bool launchAppWindow(const std::string& url, const std::string& rawMode) {
  std::string mode = normalizeBrowserLaunchMode(rawMode);
  if (mode == kBrowserNone) {
    spdlog::info("browser auto-launch disabled; application URL: {}", url);
    return false;
  }
  if (mode == kBrowserWebView2) {
    spdlog::info("native window must be launched through runNativeAppWindow; refusing browser substitution");
    return false;
  }
  if (mode == kBrowserDefault) {
    if (auto st = launchDefaultBrowser(url); !st) {
      spdlog::info("default browser launch failed: {}", st.message());
      return false;
    }
    return true;
  }
  return launchEdgeApp(url);
}

bool launchAppWindowWithRetry(const std::string& url, const std::string& rawMode, int attempts) {
  if (attempts < 1) attempts = 1;
  std::string mode = normalizeBrowserLaunchMode(rawMode);
  for (int i = 1; i <= attempts; ++i) {
    if (launchAppWindow(url, mode)) return true;
    // "none" is a setting rather than a passing failure, so another attempt would give the same
    // answer.
    if (mode == kBrowserNone) return false;
    // No pause follows the last attempt: 3 attempts wait twice, 700 ms in all.
    if (i < attempts) {
      spdlog::info("browser launch attempt {} failed; retrying", i);
      std::this_thread::sleep_for(std::chrono::milliseconds(350));
    }
  }
  return false;
}

Status reopenExistingAnalyzerWindow(const std::string& url, const std::string& rawMode) {
  std::string mode = normalizeBrowserLaunchMode(rawMode);
  if (mode == kBrowserWebView2) return runNativeAppWindow(url, nullptr, nullptr);
  // Opening nothing is the requested outcome here, so it counts as success, although
  // launchAppWindow returns false for it.
  if (mode == kBrowserNone) return {};
  if (!launchAppWindowWithRetry(url, mode, 2)) return Error{"browser launch failed"};
  return {};
}

}  // namespace lumivar
