// The operator's browser-launch preference, mapped onto the four ways of opening the operator window.
#pragma once

#include <string>

namespace lumivar {

inline constexpr const char* kBrowserWebView2 = "webview2";
inline constexpr const char* kBrowserEdgeApp = "edge_app";
inline constexpr const char* kBrowserDefault = "default_browser";
inline constexpr const char* kBrowserNone = "none";

/** One of "webview2" (the default, also for unknown texts), "edge_app", "default_browser", "none". */
std::string normalizeBrowserLaunchMode(const std::string& text);

}  // namespace lumivar
