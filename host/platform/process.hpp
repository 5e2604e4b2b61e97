// Starting other programs, and finding our own.
#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"

namespace lumivar::platform {

/** Full path of the running program. */
Result<std::string> currentExecutablePath();

/** Starts `program` (a path, or a name looked up on PATH) with `args` and does not wait for it. Only a
 *  failure to start is an error. `workDir` empty keeps the current folder. */
Status startDetached(const std::string& program, const std::vector<std::string>& args, const std::string& workDir = "");

/** True when `program` names an executable file, directly or on PATH. */
bool programAvailable(const std::string& program);

}  // namespace lumivar::platform
