// Operating-mode switches requested from the page, and the delayed relaunch they lead to.
#pragma once

#include <chrono>
#include <string>

#include "common/result.hpp"

namespace lumivar {

struct RequestedMode {
  std::string mode;            // the launch mode
  std::string relaunchSwitch;  // the command-line switch that starts it
};

/** "integration"/"online", "lan", "safe", "offline"/"local" (trimmed, any case); otherwise the error
 *  unsupported operating mode "<text>". */
Result<RequestedMode> normalizeRequestedMode(const std::string& requested);

/** Starts this program again in `mode` after `delay`, from its own folder, without waiting for it.
 *  Returns at once; the process does not end before the relaunch has been started (or has failed). */
Status startModeAfterDelay(const std::string& mode, std::chrono::milliseconds delay);

/** Blocks until every relaunch scheduled so far has been started or has failed. */
void waitForPendingRelaunches();

}  // namespace lumivar
