// The form of this program's installer on this operating system, and how it is started: on Windows
// an executable run as it is; on Linux a Debian package handed to the desktop's package installer.
#pragma once

#include <string>

#include "common/result.hpp"

namespace lumivar::platform {

/** The file name of the installer of `version`: "ORVEX_Lumivar_Setup_v{version}" with this system's
 *  installer extension (".deb" on Linux). */
std::string installerFileName(const std::string& version);

/** Starts the installer at `path` without waiting for it (on Linux: `xdg-open path`, as an argument
 *  vector, never through a shell). Only a failure to start is an error. */
Status startInstaller(const std::string& path);

}  // namespace lumivar::platform
