// Where the host keeps its files: the diagnostic log, the per-user data folder, the portable root
// and the configuration file.
#pragma once

#include <string>

namespace lumivar {

/** The per-user temporary folder. */
std::string tempDir();

/** Full path of the diagnostic log, "ORVEX_Lumivar.log" in the temporary folder. */
std::string diagnosticLogPath();

/** Local application data + "ORVEXLumivar" (the temporary folder when there is no such root). Holds the
 *  offline copy, the browser profile and the native window's data. */
std::string appDataDir();

/** ORVEX_PORTABLE_ROOT, trimmed, made absolute and cleaned; empty when portable operation is off. */
std::string portableRootDir();

/** portable root + "Data/ORVEX", or empty without a portable root. */
std::string portableStateDir();

/** The configuration file: under the portable state folder in portable operation, otherwise
 *  APPDATA + "ORVEXLumivar" (appDataDir standing in for an empty APPDATA). */
std::string configFilePath();

/** Joins path elements with the platform separator. */
std::string joinPath(const std::string& a, const std::string& b);

}  // namespace lumivar
