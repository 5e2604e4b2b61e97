// The pure half of the configuration endpoint: what a submitted configuration must satisfy, what it
// keeps from the live one, what changed, and how the live one is shown. No locks, no I/O.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "config/app_config.hpp"

namespace lumivar {

inline constexpr size_t kConfigBodyLimit = 1u << 20;  // 1 MiB
inline constexpr const char* kInvalidConfiguration = "Invalid configuration";
inline constexpr const char* kAllInterfaceRefused =
    "All-interface binding is refused; choose a specific adapter address.";

/** A configuration as the page submits it, with the one flag that is not a configuration member. */
struct SubmittedConfig {
  appConfig cfg;
  /** `lan_auth_token_clear`: the operator asked to remove the station token. An empty token alone
   *  keeps the stored one, as an empty password does. */
  bool clearToken = false;
};

/** Decodes a POST body into an empty configuration (missing members are false, 0 or empty). */
Result<SubmittedConfig> decodeSubmittedConfig(std::string_view body);

/** An address that stands for every interface: 0.0.0.0, ::, and their bracketed and long forms. */
bool isAllInterfaceAddress(const std::string& address);

/** Checks and normalises a submitted configuration: all-interface binding refused, the browser-launch
 *  mode normalised, GPS baud rate and stale threshold defaulted and checked, the GPS port trimmed,
 *  unknown modules dropped. The error is the reply text (status 400). */
Status validateSubmittedConfig(appConfig& cfg);

/** Takes over from the live configuration what the page never sends or left empty: the module map,
 *  the plain passwords, the cluster login name, the protected forms and the station token (unless the
 *  operator cleared it). */
void carryOverConfig(appConfig& submitted, const appConfig& live, bool clearToken);

/** What differs between the live configuration and its replacement (after the carry-over). */
struct ConfigChanges {
  bool qrzCredentials = false;
  bool hamqthCredentials = false;
  bool gps = false;
  bool cluster = false;
  bool bind = false;
  bool browser = false;
};

ConfigChanges compareConfigs(const appConfig& before, const appConfig& after);

/** The reply's sentence: the fixed opening, then each addition that applies, in order. */
std::string configAppliedMessage(const ConfigChanges& changes, const std::string& shackError,
                                 const std::string& connectorError, const std::string& gpsError);

/** After a successful save the live copy tells the truth at once: a password is saved exactly when its
 *  remember flag is set and it has a password, and a cleared remember flag drops the protected form. */
void syncSavedPasswords(appConfig& cfg);

/** The GET body: no plain password, no protected form, no station token (only whether one is set, as
 *  `lan_auth_token_saved`), each saved flag as the live copy has it. */
nlohmann::ordered_json configForReading(const appConfig& cfg);

}  // namespace lumivar
