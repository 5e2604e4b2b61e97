/*
 * Answers the operator's update requests with JSON, where the first step that fails writes the
 * error reply and ends the handler. Checking fetches the manifest and compares versions;
 * downloading fetches the manifest again, then the installer, and records its path and digest in
 * the runtime under `rt.mu`. Launching works from that record alone, so it needs an earlier
 * successful download. An atomic flag, separate from the mutex, keeps downloads from overlapping.
 */
#include "update/update_endpoints.hpp"

#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <variant>

#include "common/timings.hpp"
#include "platform/installer.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"
#include "services/network_evidence.hpp"
#include "update/installer_download.hpp"
#include "update/update_fetch.hpp"

namespace lumivar {

namespace {

// On false the error reply is already written, so the caller must return without writing another.
bool requirePost(const HttpRequest& req, HttpResponse& res) {
  if (req.method == "POST") return true;
  writeError(res, 405, "POST required");
  return false;
}

bool requireModule(appRuntime& rt, HttpResponse& res) {
  if (rt.moduleEnabled("updates")) return true;
  writeError(res, 403, "Update checks are disabled");
  return false;
}

// A fetch ends early when the browser request that asked went away, or when the program stops.
FetchControl boundTo(appRuntime& rt, const HttpRequest& req) {
  FetchControl c;
  // Holds references to the runtime and the request, so the control must not outlive the handler
  // that made it. No deadline is set here.
  c.cancelled = [&rt, &req] { return req.cancelled() || rt.shutdown.raised(); };
  return c;
}

// Clears the running flag however the download ends.
struct DownloadSlot {
  explicit DownloadSlot(std::atomic<bool>& flag) : flag_(flag) {
    bool expected = false;
    // Test and set in one atomic step: of two requests arriving together, one turns false into
    // true and gets the slot, the other finds true and is left with `taken` false.
    taken = flag_.compare_exchange_strong(expected, true);
  }
  ~DownloadSlot() {
    // Only the holder may clear the flag. If a refused request cleared it too, a third one could
    // start while the first is still downloading.
    if (taken) flag_ = false;
  }
  DownloadSlot(const DownloadSlot&) = delete;
  DownloadSlot& operator=(const DownloadSlot&) = delete;
  bool taken = false;

 private:
  std::atomic<bool>& flag_;
};

}  // namespace

void handleUpdateCheck(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!requirePost(req, res) || !requireModule(rt, res)) return;
  auto manifest = fetchUpdateManifest(rt, boundTo(rt, req));
  if (!manifest) {
    writeError(res, 502, manifest.message());
    return;
  }
  touchInternetService(rt, "updates");
  // `available` needs a strictly higher version: against 1.3.74, a manifest with 1.3.80 gives
  // true, one with 1.3.74 or 1.3.74-beta gives false.
  writeJSON(res,
            sortedObject({
                {"current_version", kCurrentVersion},
                {"available", compareVersions(kCurrentVersion, manifest->version) < 0},
                {"manifest", manifestJSON(*manifest)},
                {"verification", "Installer will be accepted only when its SHA-256 checksum matches this manifest."},
            }));
}

void handleUpdateDownload(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!requirePost(req, res) || !requireModule(rt, res)) return;
  // Taken before the manifest is fetched, so a second request is turned away without any network
  // traffic, and held until the handler returns.
  DownloadSlot slot(rt.updateDownloadRunning);
  if (!slot.taken) {
    writeError(res, 409, "An installer download is already running");
    return;
  }
  FetchControl control = boundTo(rt, req);
  // Fetched afresh, not carried over from an earlier check, so the version offered may differ from
  // the one the operator last saw.
  auto manifest = fetchUpdateManifest(rt, control);
  if (!manifest) {
    writeError(res, 502, manifest.message());
    return;
  }
  // Equal versions are refused as well as older ones, so this endpoint neither reinstalls nor
  // downgrades.
  if (compareVersions(kCurrentVersion, manifest->version) >= 0) {
    writeError(res, 409, "No newer version is available");
    return;
  }
  // The whole transfer has its own deadline (an installer is far larger than a manifest).
  control.deadline = std::chrono::steady_clock::now() + timings().updateTotal;
  auto outcome = downloadInstaller(*rt.httpClient, *manifest, updateDownloadDir(), control);
  if (auto* failed = std::get_if<DownloadFailure>(&outcome)) {
    spdlog::info("update download failed: {}", failed->message);
    writeError(res, failed->status, failed->message);
    return;
  }
  const auto& file = std::get<DownloadedInstaller>(outcome);
  {
    // Path and digest change under one exclusive lock, so a launch cannot pair the path of one
    // download with the digest of another. The lock is not held during the transfer.
    std::unique_lock lock(rt.mu);
    rt.lastDownloadedUpdate = file.path;
    rt.lastDownloadedUpdateSHA256 = file.sha256;
  }
  touchInternetService(rt, "updates");
  spdlog::info("update installer {} downloaded and verified", file.path);
  writeJSON(res, sortedObject({
                     {"ok", true},
                     {"version", manifest->version},
                     {"path", file.path},
                     {"sha256", file.sha256},
                     {"size_bytes", file.size},
                     {"verified", true},
                 }));
}

void handleUpdateLaunch(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!requirePost(req, res)) return;
  std::string path;
  std::string digest;
  {
    // Both values are copied so that the file can be hashed without holding the lock.
    std::shared_lock lock(rt.mu);
    path = rt.lastDownloadedUpdate;
    digest = rt.lastDownloadedUpdateSHA256;
  }
  if (path.empty()) {
    writeError(res, 409, "No verified installer has been downloaded in this session");
    return;
  }
  std::error_code ec;
  // With `ec` passed, a missing or unreachable file gives false instead of an exception.
  if (!std::filesystem::is_regular_file(path, ec)) {
    writeError(res, 409, "Verified installer is no longer available");
    return;
  }
  // The file was checked when it arrived; it is checked again now, so that a file replaced since
  // is never started.
  auto now = sha256OfFile(path);
  if (!now) {
    writeError(res, 409, "Verified installer is no longer available");
    return;
  }
  if (*now != digest) {
    {
      std::unique_lock lock(rt.mu);
      // The lock was released while hashing, and a download finishing meanwhile may have recorded
      // another path. That newer record must stay.
      if (rt.lastDownloadedUpdate == path) {
        rt.lastDownloadedUpdate.clear();
        rt.lastDownloadedUpdateSHA256.clear();
      }
    }
    spdlog::info("update installer {} changed after verification; not started", path);
    writeError(res, 409, "Verified installer no longer matches its SHA-256 checksum; download it again");
    return;
  }
  // A failed start leaves the record in place, so the operator can try again without a new
  // download.
  if (auto st = platform::startInstaller(path); !st) {
    writeError(res, 500, st.message());
    return;
  }
  spdlog::info("update installer {} started", path);
  writeJSON(res, sortedObject({
                     {"ok", true},
                     {"message", "Verified installer launched. Close the analyzer before completing the update."},
                 }));
}

}  // namespace lumivar
