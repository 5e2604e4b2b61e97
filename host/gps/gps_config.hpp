// The GPS members of the configuration: checking them when the operator saves, and applying a change
// (or the start-up auto-connect) to the receiver connection.
#pragma once

#include "common/result.hpp"
#include "config/app_config.hpp"

namespace lumivar {

class appRuntime;

/**
 * Checks and completes the GPS members of a submitted configuration: baud 0 becomes 4800, another
 * speed outside supportedGPSBauds is "unsupported GPS baud rate"; a port that is not blank is
 * normalised (a device that is unplugged right now is kept) and its naming error returned; stale
 * seconds 0 becomes 15, outside 3..300 is "GPS stale threshold must be 3-300 seconds". Every error is
 * a 400 for the configuration endpoint.
 */
Status validateGPSSettings(appConfig& cfg);

/** Connects with the configured port and speed when auto-connect is set and a port is given; otherwise
 *  stops the receiver. Returns the connect error. The configuration endpoint calls it when the port,
 *  the speed or the auto-connect flag changed (its change flags). */
Status applyGPSSettings(appRuntime& rt, const appConfig& cfg);

/** Start-up: connects when auto-connect is set and a port is given; a failure is written to the
 *  diagnostic log as "GPS auto-connect failed: ...". */
void autoConnectGPS(appRuntime& rt);

}  // namespace lumivar
