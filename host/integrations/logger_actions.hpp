// What the logger routes do, without HTTP: apply the operator's logger choice, test a connection with
// the form's settings, and write a call and grid back into N3FJP or FLDigi. Each returns the reply's
// message (and extra members) or the HTTP status and text of its failure.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "config/app_config.hpp"

namespace lumivar {

class appRuntime;

struct loggerOutcome {
  int status = 200;                                                 // 200, or the status of the failure
  std::string message;                                              // the reply's message, or the error text
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();  // members added to the reply

  bool ok() const { return status == 200; }
};

/** A logger key the host accepts as active ("manual" or a logger source key), lower-cased and
 *  trimmed, "manual" when blank; nothing for any other key. */
std::optional<std::string> acceptedActiveLogger(const std::string& key);

/** Stores the active logger, auto-start and (unless Manual) the logger's module, saves the file and
 *  restarts the connectors. 400 for an unknown logger or an all-interface address, 500 for a failed
 *  save or restart (the settings stay saved). */
loggerOutcome applyLoggerConfig(appRuntime& rt, const std::string& activeLogger, bool autoStart,
                                const std::optional<moduleConfig>& module);

/** Tests `name` with the form's module, within 5 seconds; `cancelled` ends the wait early. */
loggerOutcome testLogger(appRuntime& rt, const std::string& name, const moduleConfig& module,
                         const std::function<bool()>& cancelled);

/** Writes the call and grid (as given) into N3FJP or FLDigi with the saved settings, within 5 seconds.
 *  403 while the connector is switched off, 409 for any other logger, 502 when the peer fails. */
loggerOutcome sendToLogger(appRuntime& rt, const std::string& name, const std::string& call, const std::string& grid,
                           const std::function<bool()>& cancelled);

}  // namespace lumivar
