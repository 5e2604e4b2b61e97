// The ADIF watch: follows a log file another program appends to and reports its newest record as an
// "adif_watch" event each time the file changes. The file must stay a regular file of at most 64 MiB;
// anything else is a status text, and the watch keeps polling until the file is usable again.
#pragma once

#include <cstddef>

#include "common/result.hpp"
#include "config/app_config.hpp"

namespace lumivar {

class appRuntime;
class connectorTask;

/** The largest log file the watch reads. */
inline constexpr size_t kADIFWatchCap = 64u << 20;

/** Starts (or restarts) the watch of the module's path; "ADIF watch path is blank" without one. */
Status startADIFWatch(appRuntime& rt, const moduleConfig& module);

/** The watch's loop; returns when the task is closed. */
void runADIFWatch(appRuntime& rt, connectorTask& task, const moduleConfig& module, size_t cap = kADIFWatchCap);

}  // namespace lumivar
