/*
 * Builds the JSON form of a receiver status in one pass, in an ordered object that keeps the
 * members in the order they are assigned. It takes no lock, so it is given a private copy such as
 * gpsStatusSnapshot returns.
 */
#include "gps/gps_status.hpp"

namespace lumivar {

nlohmann::ordered_json statusToJSON(const gpsRuntimeStatus& s) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["connected"] = s.connected;
  if (s.reconnecting) j["reconnecting"] = true;
  if (s.reconnectAttempts != 0) j["reconnect_attempts"] = s.reconnectAttempts;
  if (s.reconnects != 0) j["reconnects"] = s.reconnects;
  if (!s.port.empty()) j["port"] = s.port;
  if (s.baud != 0) j["baud"] = s.baud;
  j["auto_connect"] = s.autoConnect;
  j["auto_apply"] = s.autoApply;
  j["auto_recalculate"] = s.autoRecalculate;
  j["stale_seconds"] = s.staleSeconds;
  if (!s.startedAt.empty()) j["started_at"] = s.startedAt;
  if (!s.lastConnectedAt.empty()) j["last_connected_at"] = s.lastConnectedAt;
  if (!s.lastSentence.empty()) j["last_sentence"] = s.lastSentence;
  if (!s.lastError.empty()) j["last_error"] = s.lastError;
  // Written even before the first fix arrives.
  j["fix"] = fixToJSON(s.fix);
  return j;
}

}  // namespace lumivar
