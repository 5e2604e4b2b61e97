// The host's one DX-cluster session: connect with the saved or supplied settings, the fixed login
// schedule, the reader that turns every received line into a "spot" or "console" event, operator
// commands, disconnect, and the states the status endpoint reports.
//
// Login states: "" (never connected), "connected", "logging_in", "login_sent", "operational" (a spot
// arrived), "failed" (dial or login write failed; kept when the session ends), "disconnected",
// "offline" (the connectivity check found the internet gone). Every change is compare-and-set under mu:
// a session's reader changes the state only while that session is still the runtime's clusterConn.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace lumivar {

class appRuntime;

/** The settings of one connect. */
struct clusterSessionConfig {
  std::string host;
  int64_t port = 0;
  std::string loginName;
  std::string password;
  bool useTLS = false;
  std::string postLogin;
};

inline constexpr const char* kInvalidClusterSettings = "Invalid cluster connection settings";
inline constexpr const char* kInvalidClusterHostPort = "Enter a valid cluster host and port";

/** The saved settings (an empty login name falls back to the station call sign), or nothing when a
 *  connection exists already. */
std::optional<clusterSessionConfig> savedClusterSettings(appRuntime& rt);

/** Applies the members of a connect request's body over `s`: host and login name when not blank (the
 *  login name upper-cased), port when above 0, password and post-login text when not empty, the TLS flag
 *  always. A body that is not an object or has a member of the wrong type fails. */
Status applyClusterOverrides(clusterSessionConfig& s, const nlohmann::json& body);

/** kInvalidClusterHostPort without a host or with a port outside 1–65535; kInvalidClusterSettings when
 *  the login name, the password or a post-login command would hold a line break, which would let one
 *  setting send the node several lines. */
Status validateClusterSettings(const clusterSessionConfig& s);

/** How a connect or a command ended: 200, or the status and text of the refusal. */
struct clusterOutcome {
  int status = 200;
  std::string error;
  bool alreadyConnected = false;
};

/** Dials with validated settings and, when no other session got there first, makes it the runtime's
 *  session and starts its reader. A failed dial is 502 with its text (state "failed"). `cancelled` cuts
 *  the dial short. */
clusterOutcome connectCluster(appRuntime& rt, const clusterSessionConfig& s, const std::function<bool()>& cancelled);

/** Writes one operator command (trimmed, no line breaks: the caller checked) and logs it as a "command"
 *  event. 409 without a session; 502 when the write fails. */
clusterOutcome sendClusterCommand(appRuntime& rt, const std::string& command);

/** Drops the session, if any, and sets the state "disconnected". Also used when saved settings change. */
void disconnectCluster(appRuntime& rt);

/** The connectivity check found the internet gone: drop the session, state "offline", and keep a
 *  non-blank reason as the last error. Takes mu itself; call with no lock held. */
void markClusterOffline(appRuntime& rt, const std::string& reason);

/** For closeAll: drops the session and waits for every reader to end; no session starts afterwards. */
void stopCluster(appRuntime& rt);

}  // namespace lumivar
