// The one GPS receiver connection of the host: connecting, reading NMEA into the running fix, reopening
// the port with a growing delay when the stream breaks, and the status the page polls.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "common/result.hpp"
#include "gps/gps_fix.hpp"
#include "gps/gps_port.hpp"
#include "gps/gps_status.hpp"

namespace lumivar {

class appRuntime;

/** True for the speeds the host accepts (supportedGPSBauds). */
bool gpsBaudSupported(int64_t baud);

/** Delay before reopening attempt k (1, 2, ...): the first delay doubled per attempt, at most the
 *  longest delay. */
std::chrono::milliseconds gpsReconnectDelay(const gpsTimings& t, int64_t attempt);

/**
 * Stops any connection, opens the port and starts supervising it. Errors: the port's naming error,
 * "unsupported GPS baud rate", or the open error (which is also kept as the status's last error).
 */
Status connectGPS(appRuntime& rt, const std::string& port, int64_t baud);

/** Closes the stream, stops the supervision task and waits for it. Safe to call at any time. */
void stopGPS(appRuntime& rt);

/** Sets the status's last error; an empty text clears it. */
void setGPSError(appRuntime& rt, const std::string& message);

/** A copy of the status with the settings from the configuration and the fix's age and staleness. */
gpsRuntimeStatus gpsStatusSnapshot(appRuntime& rt);

/**
 * Opens the port and reads until a sentence leaves a fresh parser's fix valid, for at most `limit`.
 * The stream is closed on every way out. Errors: the open error, a read error, "no valid NMEA fix
 * received" when the stream ends, "no valid NMEA fix within the time limit", or "cancelled" when
 * `cancelled` said so.
 */
Result<gpsFix> readOneNMEAFix(const gpsAccess& io, const std::function<bool()>& cancelled, const std::string& port,
                              int64_t baud, std::chrono::milliseconds limit,
                              std::chrono::milliseconds readWait = std::chrono::milliseconds(750));

}  // namespace lumivar
