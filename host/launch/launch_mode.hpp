// Launch modes: the lower-case word a process runs in, taken from its command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumivar {

inline constexpr const char* kModeIntegration = "integration";
inline constexpr const char* kModeLAN = "lan";
inline constexpr const char* kModeSafe = "safe";
inline constexpr const char* kModeOffline = "offline";

/** The launch mode named by the command-line arguments (after the program path). Each argument is
 *  trimmed and lower-cased; unrecognised ones are ignored and the last recognised one wins. */
std::string parseLaunchMode(const std::vector<std::string>& args);

/** What to print instead of starting when an argument asks for information: the usage for -h, --help
 *  or -help, the version line for -V or --version (the first such argument wins); nothing otherwise. */
std::optional<std::string> informationRequest(const std::vector<std::string>& args);

/** "Integration Mode could not start", "Lan Mode could not start", ...: the dialog title for a failed
 *  start of a server mode (first letter upper-cased, the rest unchanged). */
std::string modeStartFailureTitle(const std::string& mode);

}  // namespace lumivar
