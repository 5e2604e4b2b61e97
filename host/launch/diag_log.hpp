// The diagnostic log: every host log line, prefixed with the local date and time
// ("2024/05/01 18:04:09 message"), appended to ORVEX_Lumivar.log in the temporary folder.
#pragma once

#include <string>

namespace lumivar {

/** Makes `path` the destination of every log line written through spdlog. When the file cannot be
 *  opened the lines go to standard error instead; that is no failure. */
void openDiagnosticLog(const std::string& path);

/** Flushes and closes the log; later lines go to standard error. */
void closeDiagnosticLog();

}  // namespace lumivar
