// The update manifest: where a newer release and its installer are described, which addresses may be
// fetched, and how versions compare.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace lumivar {

/** The program's own version, as manifests are compared with it. */
inline constexpr const char* kCurrentVersion = "1.3.74";

struct updateManifest {
  std::string version;
  std::string releaseDate;
  std::string notes;
  std::string installerURL;
  std::string sha256;  // 64 lower-case hexadecimal digits
  std::optional<int64_t> sizeBytes;
};

/** An address that may be fetched for updates: https, or plain http to this computer only
 *  (127.0.0.1, localhost, ::1). Errors: "invalid update URL", "update URLs must use HTTPS". The
 *  result is the trimmed address. */
Result<std::string> safeRemoteURL(const std::string& text);

/** The numbers of a version text: lower-cased, one leading "v" dropped, trimmed, split at ".", each part
 *  cut at its first non-digit; an empty or unreadable part is 0. */
std::vector<int64_t> parseVersionParts(const std::string& text);

/** -1, 0 or 1 as `a` is lower than, equal to or higher than `b`; missing parts count as 0. */
int compareVersions(const std::string& a, const std::string& b);

/** Reads and checks a manifest document: version, installer_url and a 64-digit sha256 present; the
 *  version (without a leading v) holds no path separator, no "..", and no control character; the
 *  installer address passes safeRemoteURL ("invalid installer URL: " + its error). */
Result<updateManifest> readUpdateManifest(const nlohmann::json& doc);

/** The manifest as the check reply shows it. */
nlohmann::ordered_json manifestJSON(const updateManifest& m);

/** The version without one leading "v" (or "V"): the form used in the installer's file name. */
std::string bareVersion(const std::string& version);

}  // namespace lumivar
