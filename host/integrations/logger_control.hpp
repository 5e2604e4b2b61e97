// Starting and stopping the station listeners and connectors, and the status text of each. Lock
// order: loggerMu guards listenerNames, loggerStatus and loggerLastContact; it is never held while a
// socket is closed (closing waits for the socket's reading thread, which itself takes loggerMu).
#pragma once

#include <functional>
#include <string>

#include "common/result.hpp"
#include "config/app_config.hpp"

namespace lumivar {

class appRuntime;

/** Stores the status text of a connector or listener key. */
void setLoggerStatus(appRuntime& rt, const std::string& key, const std::string& text);

/** Closes the key's socket (waiting for its reader), cancels its connector and sets "stopped". */
void stopLogger(appRuntime& rt, const std::string& key);

/** Binds the key's UDP listener (after stopping an earlier one) and starts reading; status
 *  "listening". Fails with "invalid UDP port" outside 1–65535, or with the system's bind error. */
Status startNamedUDP(appRuntime& rt, const std::string& key, const moduleConfig& module);

/** Every enabled UDP module's listener, then with auto-start the selected logger. One error joins
 *  the failures ("key: text; key: text"); the others still start. */
Status startConfiguredListeners(appRuntime& rt);

/** The active logger's connector when it has one (N3FJP, FLDigi, ADIF watch), else its status. */
Status startSelectedLogger(appRuntime& rt);

/** After the settings changed: stop every logger key, start the enabled UDP listeners again and,
 *  with auto-start, the selected connector. */
Status restartLoggerConnectors(appRuntime& rt);

/** After the settings changed from `before` to `after` (the live configuration): stops and starts only
 *  the UDP listeners whose own module entry changed (or that are enabled but not running), and the
 *  selected connector only when the selected logger, its auto-start or its module entry changed (or it
 *  should run and does not). A listener whose settings did not change keeps its socket, so a save of
 *  unrelated settings drops no datagram. One error joins the failures; the others still start. */
Status applyLoggerChanges(appRuntime& rt, const appConfig& before, const appConfig& after);

/** A connector task for an active logger (N3FJP, FLDigi, ADIF watch), started with the key's module
 *  settings; startSelectedLogger calls the one registered for the key. A connector keeps its handle
 *  (a Closable that cancels it) in listenerNames under its key, so stopLogger and closeAll end it. */
using loggerConnectorStarter = std::function<Status(appRuntime&, const moduleConfig&)>;
void registerLoggerConnector(const std::string& key, loggerConnectorStarter start);

}  // namespace lumivar
