// The host process from start to end.
#pragma once

#include <string>
#include <vector>

namespace lumivar {

/** Opens the diagnostic log, runs the launch mode named by `args`, reports a failure through the
 *  start-up dialog, and returns the exit status (always 0). */
int runProcess(const std::vector<std::string>& args);

}  // namespace lumivar
