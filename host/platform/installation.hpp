// The helper programs an installation puts beside the program. Messages to the operator name them, so
// they carry the path the operator can run.
#pragma once

#include <string>

namespace lumivar::platform {

/** The helper that starts the program with its page in the desktop's default browser instead of the
 *  native window, to collect diagnostics when that window cannot start: its full path beside the running
 *  program (its bare name when the program's own path cannot be read). */
std::string diagnosticBrowserLauncher();

/** The helper that opens the diagnostic log, as above. */
std::string diagnosticLogOpener();

}  // namespace lumivar::platform
