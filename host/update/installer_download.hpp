// Downloading the installer a manifest names: streamed to a file of its own in the per-user updates
// folder while it is hashed, accepted only when its SHA-256 digest matches the manifest, and only then
// given its final name.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "common/result.hpp"
#include "services/outbound_http.hpp"
#include "update/update_manifest.hpp"

namespace lumivar {

/** The largest installer accepted: 250 MiB. */
inline constexpr uint64_t kInstallerSizeCap = 262144000;

struct DownloadedInstaller {
  std::string path;
  std::string sha256;
  uint64_t size = 0;
};

/** A failed download: the reply status and its text. */
struct DownloadFailure {
  int status = 0;
  std::string message;
};

/** The folder installers are downloaded to: appDataDir + "updates". */
std::string updateDownloadDir();

/** Downloads `m`'s installer into `folder` (made private, 0700) under the installer file name of its
 *  version. Nothing is left under the final name unless the digest matched; the partial file is
 *  removed on every failure. */
std::variant<DownloadedInstaller, DownloadFailure> downloadInstaller(const IntegrationHTTPClient& client,
                                                                     const updateManifest& m, const std::string& folder,
                                                                     const FetchControl& control);

/** The SHA-256 digest of a file as 64 lower-case hexadecimal digits. */
Result<std::string> sha256OfFile(const std::string& path);

}  // namespace lumivar
