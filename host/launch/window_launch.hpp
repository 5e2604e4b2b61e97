// Putting an operator window on the screen when it is not the native window: the default browser or
// an application-style browser window with its own profile, and reopening a window onto an instance
// that is already running.
#pragma once

#include <string>

#include "common/result.hpp"
#include "platform/browser.hpp"

namespace lumivar {

/** The browser mode this run really uses: without a desktop nothing can be opened, so every mode
 *  becomes "none" (logged once, and the address printed for the operator). */
std::string browserModeForThisRun(const std::string& configured, const std::string& url);

/** Opens a window onto `url` in the normalised `mode`; true when a window was started. */
bool launchAppWindow(const std::string& url, const std::string& mode);

/** launchAppWindow up to `attempts` times, 350 ms apart; mode "none" stops after the first. */
bool launchAppWindowWithRetry(const std::string& url, const std::string& mode, int attempts);

/** Opens `url` in the desktop's default browser. */
Status launchDefaultBrowser(const std::string& url);

/** Starts a prepared command without waiting for it. */
Status startDetachedCommand(const platform::Command& cmd);

/** Opens a window onto an instance that is already running. */
Status reopenExistingAnalyzerWindow(const std::string& url, const std::string& mode);

}  // namespace lumivar
