// Per-user folders as the operating system names them. On Windows these are the temporary folder,
// LOCALAPPDATA and APPDATA; the Linux layer maps them onto the XDG folders, and the Windows variable
// names still win when set so that tests can move everything into temporary folders.
#pragma once

#include <string>

namespace lumivar::platform {

/** The per-user temporary folder, private to this user (never a shared folder such as /tmp itself
 *  unless TMPDIR names it). Created with permission bits 0700 when missing. */
std::string userTempDir();

/** Root of per-user local application data (Windows LOCALAPPDATA). Empty when none is known. */
std::string localAppDataRoot();

/** Root of per-user roaming settings (Windows APPDATA). Empty when none is known. */
std::string roamingAppDataRoot();

}  // namespace lumivar::platform
