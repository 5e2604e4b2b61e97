// The FLDigi connector: polls FLDigi's log fields, modem and rig frequency over XML-RPC and reports a
// "fldigi" contact event only when something changed, so an idle FLDigi adds nothing to the event log.
#pragma once

#include <string>

#include "common/result.hpp"
#include "config/app_config.hpp"

namespace lumivar {

class appRuntime;
class connectorTask;

inline constexpr int kFLDigiDefaultPort = 7362;

/** "http://address:port/RPC2" from the module (127.0.0.1 and 7362 when blank). */
std::string fldigiURL(const moduleConfig& module);

/** Starts (or restarts) the FLDigi connector. */
Status startFLDigi(appRuntime& rt, const moduleConfig& module);

/** The connector's loop; returns when the task is closed. */
void runFLDigi(appRuntime& rt, connectorTask& task, const moduleConfig& module);

}  // namespace lumivar
