#include "launch/native_window.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/text.hpp"
#include "common/timings.hpp"
#include "launch/modes.hpp"
#include "launch/paths.hpp"
#include "launch/termination_relay.hpp"
#include "launch/window_launch.hpp"
#include "platform/files.hpp"
#include "platform/installation.hpp"
#include "platform/native_webview.hpp"
#include "platform/process.hpp"
#include "server/shutdown_signal.hpp"

namespace lumivar {

namespace {

constexpr const char* kWindowTitle = "LUMIVAR by ORVEX \xE2\x80\x94 Skyloom";
// The icon's name in the desktop's icon theme, as the package installs it and lumivar.desktop names it.
constexpr const char* kDesktopIconName = "lumivar";

// Runs in every document before the page's scripts: tells the page it is inside the native window, and
// hands links to other origins to the desktop's browser instead of navigating the application away.
// Links that must stay inside (blob: and data: downloads of exports, about:, javascript:, in-page
// anchors and anything with a download attribute) are never handed over.
constexpr const char* kStartScript = R"JS((function () {
  window.__ORVEX_NATIVE_WEBVIEW2__ = true;
  window.__ORVEX_NATIVE_HOST__ = 'webview2';
  var INTERNAL_SCHEMES = { 'blob:': 1, 'data:': 1, 'about:': 1, 'javascript:': 1 };
  function withoutHash(href) { var i = href.indexOf('#'); return i < 0 ? href : href.slice(0, i); }
  function isExternal(href, anchor) {
    var u;
    try { u = new URL(href, window.location.href); } catch (e) { return false; }
    if (INTERNAL_SCHEMES[u.protocol]) return false;
    if (anchor && anchor.hasAttribute('download')) return false;
    if (withoutHash(u.href) === withoutHash(window.location.href)) return false;
    if ((u.protocol === 'http:' || u.protocol === 'https:') && u.origin === window.location.origin) return false;
    if (typeof window.orvexOpenExternal === 'function') {
      window.orvexOpenExternal(u.href).catch(function () {});
    }
    return true;
  }
  document.addEventListener('click', function (ev) {
    var t = ev.target;
    var a = t && t.closest ? t.closest('a[href]') : null;
    if (!a) return;
    if (isExternal(a.getAttribute('href'), a)) {
      ev.preventDefault();
      ev.stopPropagation();
    }
  }, true);
  var previousOpen = window.open;
  window.open = function (href) {
    if (href !== undefined && href !== null && String(href) !== '' && isExternal(String(href), null)) return null;
    return previousOpen.apply(window, arguments);
  };
})();)JS";

std::string escapeHTML(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string schemeOf(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  for (size_t i = 0; i < colon; ++i) {
    char c = url[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
  }
  return toLower(url.substr(0, colon));
}

Result<nlohmann::json> openExternal(const nlohmann::json& args) {
  std::string url = args.size() > 0 && args[0].is_string() ? trimSpace(args[0].get<std::string>()) : "";
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return Error{"only HTTP, HTTPS, and mail links may be opened externally"};
  }
  std::string scheme = schemeOf(url);
  if (scheme != "http" && scheme != "https" && scheme != "mailto") {
    return Error{"only HTTP, HTTPS, and mail links may be opened externally"};
  }
  if (auto st = launchDefaultBrowser(url); !st) return Error{st.message()};
  return nlohmann::json(nullptr);
}

// The build tree keeps ORVEX.ico beside the program; an installed program has none there and takes its
// icon from the desktop's icon theme, under the name its desktop entry uses.
void applyNativeWindowIcon(platform::NativeWebView& view) {
  auto exe = platform::currentExecutablePath();
  if (!exe) return;
  std::string icon = (std::filesystem::path(*exe).parent_path() / "ORVEX.ico").string();
  std::error_code ec;
  if (!std::filesystem::exists(icon, ec)) {
    if (auto st = view.setIconName(kDesktopIconName); !st) {
      spdlog::info("native window icon not found: {} ({})", icon, st.message());
    }
    return;
  }
  if (auto st = view.setIcon(icon); !st) spdlog::info("could not load native window icon {}: {}", icon, st.message());
}

// When the hidden window is due to be shown. The UI thread reports the first commit and the showing; the
// time-out thread waits for whichever moment comes first.
struct FirstShow {
  enum class Due { Shown, FirstPaint, TimedOut };

  std::once_flag once;

  void markCommitted() {
    std::lock_guard lock(mu_);
    if (!committedAt_) committedAt_ = std::chrono::steady_clock::now();
    cv_.notify_all();
  }

  void markShown() {
    std::lock_guard lock(mu_);
    shown_ = true;
    cv_.notify_all();
  }

  /** Waits until the window was shown, `paintWait` after the first commit, or `deadline`. A page that
   *  has committed by the deadline is shown rather than replaced by the time-out page. */
  Due waitForDue(std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds paintWait) {
    std::unique_lock lock(mu_);
    for (;;) {
      if (shown_) return Due::Shown;
      auto now = std::chrono::steady_clock::now();
      if (committedAt_ && now >= *committedAt_ + paintWait) return Due::FirstPaint;
      if (now >= deadline) return committedAt_ ? Due::FirstPaint : Due::TimedOut;
      auto until = committedAt_ ? std::min(deadline, *committedAt_ + paintWait) : deadline;
      cv_.wait_until(lock, until);
    }
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<std::chrono::steady_clock::time_point> committedAt_;
  bool shown_ = false;
};

}  // namespace

std::string nativeNavigationFailurePage(const std::string& url, const std::string& reason) {
  return R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>ORVEX Window Diagnostic</title>
<style>
body{margin:0;background:#0b1119;color:#d8e2ee;font:15px/1.55 system-ui,sans-serif;display:flex;min-height:100vh;align-items:center;justify-content:center}
main{max-width:720px;padding:40px;border:1px solid #22324a;border-radius:12px;background:#111b28}
h1{margin:0;font-size:26px;letter-spacing:.08em}h1 small{font-size:14px;color:#8fb3d9;letter-spacing:.02em}
.tag{margin:2px 0 24px;color:#5fd0c4;text-transform:uppercase;letter-spacing:.2em;font-size:12px}
.notice{padding:12px 14px;border-left:3px solid #e0a84a;background:#1a2333}
code{display:block;margin-top:4px;padding:8px 10px;background:#07101a;border-radius:6px;word-break:break-all;color:#9ed0ff}
.small{margin-top:28px;font-size:12px;color:#7b8ba0}
</style></head><body><main>
<h1>LUMIVAR <small>by ORVEX</small></h1>
<div class="tag">Skyloom</div>
<p class="notice">The ORVEX application window opened, but its local interface could not be rendered.</p>
<p>Reason: )" +
         escapeHTML(reason) + R"(</p>
<p>Local address:<code>)" +
         escapeHTML(url) + R"(</code></p>
<p>Close this window, run <b>)" +
         escapeHTML(platform::diagnosticLogOpener()) + R"(</b> and preserve the portable Data folder.</p>
<p class="small">The installed Hotfix 2 R2 release has not been changed.</p>
</main></body></html>
)";
}

Status runNativeAppWindow(const std::string& url, const ShutdownSignal* shutdown, std::function<void()> onClose) {
  std::string dataDir = joinPath(appDataDir(), "WebView2");
  if (auto st = platform::ensureDir(dataDir, 0700); !st) {
    return Error{"could not create the WebView2 data folder: " + st.message()};
  }
  auto created = platform::NativeWebView::create({kWindowTitle, 1440, 900, dataDir});
  if (!created) {
    spdlog::info("native window could not be created: {}", created.message());
    return Error{std::string(platform::kWebViewRuntimeName) + " could not be initialized: " + created.message()};
  }
  std::shared_ptr<platform::NativeWebView> view = std::move(*created);
  platform::NativeWebView* v = view.get();

  if (auto st = view->bind("orvexOpenExternal", openExternal); !st) {
    return Error{"could not bind external-link handling: " + st.message()};
  }
  if (auto st = view->bind("orvexCloseWindow",
                           [v](const nlohmann::json&) -> Result<nlohmann::json> {
                             v->dispatch([v] { v->destroy(); });
                             return nlohmann::json(nullptr);
                           });
      !st) {
    return Error{"could not bind native-window close handling: " + st.message()};
  }
  if (auto st = view->bind("orvexSwitchMode",
                           [v](const nlohmann::json& args) -> Result<nlohmann::json> {
                             std::string mode =
                                 args.size() > 0 && args[0].is_string() ? args[0].get<std::string>() : "";
                             auto target = normalizeRequestedMode(mode);
                             if (!target) return Error{target.message()};
                             if (auto s = startModeAfterDelay(target->mode, timings().modeSwitchDelay); !s) {
                               return Error{s.message()};
                             }
                             v->dispatch([v] { v->destroy(); });
                             return nlohmann::json(nullptr);
                           });
      !st) {
    return Error{"could not bind operating-mode switching: " + st.message()};
  }
  view->addStartScript(kStartScript);
  applyNativeWindowIcon(*view);
  view->setMinimumSize(1024, 700);
  view->moveToActiveMonitor();

  // The window is shown once, for the first navigation: when the page says it is ready, when it has
  // been committed for a short while (its first paint is due; a page that never says so is shown then),
  // when it finished loading, with the failure page, or with the time-out page. The time-out counts
  // from the request to that moment.
  auto first = std::make_shared<FirstShow>();
  auto show = [v, first, url](const std::function<void()>& before) {
    std::call_once(first->once, [&] {
      before();
      v->showMaximized();
      first->markShown();
      spdlog::info("native WebView2 window shown: {}", url);
    });
  };
  view->onNavigationCommitted([first] { first->markCommitted(); });
  // The first navigation's outcome is logged once, even when the page said it was ready before it
  // finished loading; a failure replaces the page only while the window has not been shown.
  auto completedOnce = std::make_shared<std::once_flag>();
  view->onNavigationCompleted([url, v, show, completedOnce](bool success, int status) {
    std::call_once(*completedOnce, [&] {
      if (success) {
        spdlog::info("native WebView2 navigation completed successfully: {}", url);
      } else {
        spdlog::info("native WebView2 navigation failed: status={} url={}", status, url);
      }
    });
    show([&] {
      if (!success) v->setHTML(nativeNavigationFailurePage(url, "WebView2 navigation error " + std::to_string(status)));
    });
  });
  if (auto st = view->bind("orvexPageReady",
                           [url, show](const nlohmann::json&) -> Result<nlohmann::json> {
                             show([&] { spdlog::info("native WebView2 page ready: {}", url); });
                             return nlohmann::json(nullptr);
                           });
      !st) {
    return Error{"could not bind page readiness: " + st.message()};
  }

  spdlog::info("native WebView2 navigating to {}", url);
  view->navigate(url);

  auto finished = std::make_shared<ShutdownSignal>();
  std::thread timeout([url, v, first, show] {
    const auto limit = timings().navigationTimeout;
    auto outcome = first->waitForDue(std::chrono::steady_clock::now() + limit, timings().firstPaintWait);
    if (outcome == FirstShow::Due::Shown) return;
    v->dispatch([url, v, show, limit, outcome] {
      show([&] {
        if (outcome == FirstShow::Due::FirstPaint) {
          spdlog::info("native WebView2 page shown at its first paint: {}", url);
          return;
        }
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
        spdlog::info("native WebView2 navigation timed out after {} seconds: {}", seconds, url);
        v->setHTML(
            nativeNavigationFailurePage(url, "Navigation timed out after " + std::to_string(seconds) + " seconds"));
      });
    });
  });
  // Without a server (Local / Offline Mode, or a window onto another instance) nothing else listens
  // for the operating system's stop request: let it close the window.
  ShutdownSignal ownStop;
  if (!shutdown) {
    shutdown = &ownStop;
    TerminationRelay::instance().setTarget([&ownStop] { ownStop.raise(); });
  }
  std::thread watcher;
  if (shutdown) {
    watcher = std::thread([shutdown, finished, v] {
      while (!finished->raised()) {
        if (shutdown->waitFor(std::chrono::milliseconds(50))) {
          v->dispatch([v] { v->destroy(); });
          return;
        }
      }
    });
  }

  view->run();

  finished->raise();
  first->markShown();
  timeout.join();
  if (watcher.joinable()) watcher.join();
  if (shutdown == &ownStop) TerminationRelay::instance().setTarget({});
  if (onClose) onClose();
  spdlog::info("native WebView2 operator window closed");
  view.reset();
  return {};
}

}  // namespace lumivar
