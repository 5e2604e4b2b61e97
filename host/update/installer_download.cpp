/*
 * Fetches an installer over HTTP into a private folder and accepts it by digest. The client hands
 * each chunk to a sink, which counts it against the cap, writes it to a partial file and feeds it
 * to a running SHA-256, so the installer is never held whole in memory. Only after the transfer,
 * the file's finish and the digest comparison have succeeded, in that order, does a rename give it
 * its final name. The same hasher serves to check a file already on disk.
 */
#include "update/installer_download.hpp"

#include <openssl/evp.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "common/timings.hpp"
#include "launch/paths.hpp"
#include "platform/files.hpp"
#include "platform/installer.hpp"
#include "update/update_fetch.hpp"

namespace lumivar {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTooLarge = "Installer exceeds the 250 MB safety limit";

// Hashes data in pieces. A context that could not be allocated makes the updates do nothing and
// `hex` return an empty string, which cannot equal a digest accepted by `readUpdateManifest`.
// `hex` finalises the context, so call it once, after the last update.
class Sha256 {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    if (ctx_) EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr);
  }
  void update(std::string_view data) {
    if (ctx_) EVP_DigestUpdate(ctx_.get(), data.data(), data.size());
  }
  std::string hex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned int len = 0;
    if (!ctx_ || EVP_DigestFinal_ex(ctx_.get(), md.data(), &len) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
      // High half first: byte 0xa7 gives "a" (0xa7 >> 4 is 10), then "7". The 32 bytes of SHA-256
      // become 64 digits.
      out += kHex[md[i] >> 4];
      out += kHex[md[i] & 0x0f];
    }
    return out;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

// The status tells the two sides apart: 500 for trouble with the local folder or file, 502 for a
// transfer or its content.
DownloadFailure failure(int status, std::string message) { return {status, std::move(message)}; }

// The folder exists, belongs to this user and nobody else may look into it.
Status preparePrivateFolder(const std::string& folder) {
  if (auto st = platform::ensureDir(folder, 0700); !st) return st;
  std::error_code ec;
  // Set explicitly because a folder that already existed may carry wider permissions than 0700.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return Error{"chmod " + folder + ": " + ec.message()};
  return {};
}

}  // namespace

std::string updateDownloadDir() { return joinPath(appDataDir(), "updates"); }

std::variant<DownloadedInstaller, DownloadFailure> downloadInstaller(const IntegrationHTTPClient& client,
                                                                     const updateManifest& m, const std::string& folder,
                                                                     const FetchControl& control) {
  if (auto st = preparePrivateFolder(folder); !st) return failure(500, st.message());
  // The version becomes part of a path here, so `m` must have passed `readUpdateManifest`, which
  // refuses separators and "..".
  std::string finalPath = joinPath(folder, platform::installerFileName(bareVersion(m.version)));
  // Each download writes a file of its own, so two can never mix their bytes.
  auto partial = platform::UniqueFile::create(finalPath + ".partial.", 0600);
  if (!partial) return failure(500, partial.message());

  Sha256 hash;
  uint64_t written = 0;
  bool tooLarge = false;
  std::string writeError;
  OutboundRequest req;
  req.url = m.installerURL;
  req.onlyOK = true;
  req.maxBodySize = kInstallerSizeCap;
  req.control = control;
  req.limits.connect = timings().updateConnect;
  req.limits.idle = timings().updateIdle;
  req.limits.total = timings().updateTotal;
  req.sink = [&](std::string_view chunk) {
    // Tested before writing, so the file never grows past the cap: with 262,143,000 bytes written,
    // a chunk of 1,000 still fits and one of 1,001 ends the transfer.
    if (written + chunk.size() > kInstallerSizeCap) {
      tooLarge = true;
      return false;
    }
    if (auto st = (*partial)->write(chunk); !st) {
      writeError = st.message();
      return false;
    }
    hash.update(chunk);
    written += chunk.size();
    return true;
  };
  OutboundReply reply = sendFollowingSafeRedirects(client, req);
  // The sink's own reasons are looked at before the general reply error, which could otherwise
  // hide why the transfer was stopped.
  if (tooLarge || reply.failure == FetchFailure::TooLarge) return failure(502, kTooLarge);
  if (!writeError.empty()) return failure(500, writeError);
  if (reply.failure == FetchFailure::Status) {
    return failure(502, "Installer download returned HTTP " + std::to_string(reply.status));
  }
  if (!reply.ok()) return failure(502, reply.error);
  if (auto st = (*partial)->finish(); !st) return failure(500, st.message());

  std::string digest = hash.hex();
  // Plain text comparison works because both sides are lower-case hexadecimal.
  if (digest != m.sha256) return failure(502, "Downloaded installer failed SHA-256 verification and was deleted");
  std::error_code ec;
  // The partial file lies in the same folder, so this is a rename and not a copy, and an earlier
  // file of the same version is replaced. `keep` must wait until it has succeeded; before that the
  // partial file is still to be removed.
  fs::rename((*partial)->path(), finalPath, ec);
  if (ec) return failure(500, "rename " + finalPath + ": " + ec.message());
  (*partial)->keep();
  platform::syncFolder(folder);
  return DownloadedInstaller{finalPath, digest, written};
}

Result<std::string> sha256OfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"open " + path + ": cannot read"};
  Sha256 hash;
  std::array<char, 1 << 16> buf{};
  while (in) {
    // The last read usually comes up short and ends the loop, but its bytes still count: a file of
    // 100,000 bytes is hashed as 65,536 and then 34,464.
    in.read(buf.data(), buf.size());
    if (in.gcount() > 0) hash.update(std::string_view(buf.data(), static_cast<size_t>(in.gcount())));
  }
  // Reaching the end also sets the stream's fail bit, so only `bad` tells a real read error from a
  // normal finish.
  if (in.bad()) return Error{"read " + path + ": read failed"};
  return hash.hex();
}

}  // namespace lumivar
