// The body of every launch mode except Local / Offline: the loopback server and everything around it.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.hpp"

namespace lumivar {

/** Runs the local application server in `mode` until the shutdown signal; an error when start-up
 *  failed. Returns at once (success) after handing over to an instance that is already running. */
Status runIntegration(const std::string& mode);

/** True when the last server stop ended with requests still running; their threads may still touch
 *  server state, so the process must end without running destructors. */
bool serverLeftRequestsRunning();

/** The loopback listener's port: the configured one when it lies in 1024..65535, else 17835. */
int chooseLoopbackPort(int64_t configured);

}  // namespace lumivar
