// The operating system's request to stop (Ctrl-C, a service manager's terminate).
#pragma once

#include <functional>

namespace lumivar::platform {

/** Calls `onStop` on a background thread each time the process is asked to terminate (SIGINT and
 *  SIGTERM on Linux). Install once, before other threads start. */
void onTerminationRequest(std::function<void()> onStop);

}  // namespace lumivar::platform
