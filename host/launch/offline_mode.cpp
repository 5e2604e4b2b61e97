#include "launch/offline_mode.hpp"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <string>

#include "launch/browser_mode.hpp"
#include "launch/file_url.hpp"
#include "launch/native_window.hpp"
#include "launch/offline_place_script.hpp"
#include "launch/paths.hpp"
#include "launch/window_launch.hpp"
#include "platform/dialog.hpp"
#include "platform/files.hpp"
#include "server/static_files.hpp"

namespace lumivar {

Status runOffline(const std::string& browserMode) {
  std::string dataDir = appDataDir();
  if (auto st = platform::ensureDir(dataDir, 0700); !st) return st;
  std::string folder = joinPath(dataDir, "offline-ui-v061");
  if (auto st = platform::ensureDir(folder, 0755); !st) return st;
  for (const auto& file : staticFiles()) {
    if (auto st = platform::writeFileAtomic(joinPath(folder, std::string(file.name)), file.content, 0644); !st) {
      return st;
    }
  }
  // The page cannot fetch places.bin from disk; it loads the same bytes as a script instead.
  if (const StaticFile* places = findStaticFile("places.bin")) {
    std::string script = offlinePlaceScript(places->content);
    if (auto st = platform::writeFileAtomic(joinPath(folder, std::string(kOfflinePlaceScriptName)), script, 0644);
        !st) {
      return st;
    }
  }
  std::string url = fileURL(joinPath(folder, "index.html")) + "?mode=offline";

  // Without a desktop no window can open; the operator still needs to know which file to open, as the
  // server modes print their address.
  if (!platform::hasDisplay()) {
    spdlog::info("no desktop display available; Offline Mode page: {}", url);
    std::printf("No desktop display found, so no window was opened. Open %s in a browser.\n", url.c_str());
    std::fflush(stdout);
    return {};
  }

  std::string mode = normalizeBrowserLaunchMode(browserMode);
  if (mode == kBrowserNone) mode = kBrowserWebView2;  // Offline Mode always opens a window
  if (mode == kBrowserWebView2) {
    auto st = runNativeAppWindow(url, nullptr, nullptr);
    if (st) return {};
    spdlog::info("native WebView2 offline host unavailable; using Edge application fallback: {}", st.message());
    mode = kBrowserEdgeApp;
  }
  if (launchAppWindow(url, mode)) return {};
  return Error{"could not open the Offline Mode operator window"};
}

}  // namespace lumivar
