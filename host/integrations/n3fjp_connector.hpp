// The N3FJP connector: one TCP session with the N3FJP API at a time, reading the entry fields as the
// operator types and turning every command block into an "n3fjp" event. A failed dial is retried, a
// silent or broken session redialled, until the connector is stopped.
#pragma once

#include <chrono>

#include "common/result.hpp"
#include "config/app_config.hpp"

namespace lumivar {

class appRuntime;
class connectorTask;

struct n3fjpTimings {
  std::chrono::milliseconds dial{4000};      // one connect attempt
  std::chrono::milliseconds retry{5000};     // after a failed dial or a session given up
  std::chrono::milliseconds redial{3000};    // after a lost session
  std::chrono::milliseconds silence{30000};  // a session without data this long is lost
  /** The product's timings, shortened by LUMIVAR_TEST_TIMINGS. */
  static n3fjpTimings fromProcess();
};

inline constexpr int kN3FJPDefaultPort = 1100;

/** Starts (or restarts) the N3FJP connector with the module's address and port. */
Status startN3FJP(appRuntime& rt, const moduleConfig& module, const n3fjpTimings& t = n3fjpTimings::fromProcess());

/** The connector's loop; returns when the task is closed. */
void runN3FJP(appRuntime& rt, connectorTask& task, const moduleConfig& module, const n3fjpTimings& t);

}  // namespace lumivar
