// Reading the configuration file over the defaults, and writing it back.
#pragma once

#include <string>

#include "common/result.hpp"
#include "config/app_config.hpp"

namespace lumivar {

/** Files larger than this are not configurations; they are treated as damaged without being parsed. */
inline constexpr size_t kMaxConfigFileBytes = 4u << 20;

struct LoadedConfig {
  appConfig cfg;
  bool found = false;    // the file existed
  bool damaged = false;  // it existed but could not be read or decoded; the defaults apply
  std::string problem;   // why, when damaged
  /** The browser-launch mode as the file gives it; cfg carries ORVEX_BROWSER_MODE instead when that is
   *  set, which applies to this run only and is never saved. */
  std::string fileBrowserLaunchMode;
};

/** Reads `path` over the defaults; a missing or undecodable file gives the defaults. */
LoadedConfig readConfigFile(const std::string& path);

/** readConfigFile(path).cfg. Never fails. */
appConfig loadConfig(const std::string& path);

/** The copy of `cfg` that goes to disk: unknown modules dropped, passwords and the station token in
 *  their protected forms, saved flags brought up to date, plain passwords removed. */
Result<appConfig> prepareConfigForDisk(const appConfig& cfg);

/** Removes what an interrupted save of `path` left behind (its own temporary files, older than a
 *  minute so that a save in progress in another instance is left alone). Returns how many. */
int removeInterruptedSaves(const std::string& path);

/** Writes `cfg` to `path` (0600, in a 0700 folder), replacing the file whole. An existing file that
 *  cannot be decoded is first kept as path + ".damaged". */
Status writeConfigFile(const std::string& path, const appConfig& cfg);

}  // namespace lumivar
