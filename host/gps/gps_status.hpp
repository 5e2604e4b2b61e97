// What the host knows about its GPS receiver connection, as the status endpoints show it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "gps/gps_fix.hpp"

namespace lumivar {

struct gpsRuntimeStatus {
  bool connected = false;
  bool reconnecting = false;
  int64_t reconnectAttempts = 0;  // the reopening attempt that comes next; 0 when connected
  int64_t reconnects = 0;         // successful reopenings since the last explicit connect
  std::string port;
  int64_t baud = 0;
  bool autoConnect = false;  // the four settings are copied from the configuration when read
  bool autoApply = false;
  bool autoRecalculate = false;
  int64_t staleSeconds = 15;
  std::string startedAt;        // RFC 3339 (seconds, UTC) of the explicit connect
  std::string lastConnectedAt;  // and of the last (re)opening
  std::string lastSentence;     // the last non-empty line received, as valid UTF-8
  std::string lastError;        // the last open, read or parse error
  gpsFix fix;
};

/** JSON form; the members marked optional in the API are left out when empty or zero. */
nlohmann::ordered_json statusToJSON(const gpsRuntimeStatus& status);

}  // namespace lumivar
