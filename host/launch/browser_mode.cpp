/*
 * Folds a preference text, trimmed and lower-cased, onto one of four constants by exact match;
 * text that matches nothing, the empty string included, falls through to the WebView2 default.
 */
#include "launch/browser_mode.hpp"

#include "common/text.hpp"

namespace lumivar {

std::string normalizeBrowserLaunchMode(const std::string& text) {
  std::string v = toLower(trimSpace(text));
  if (v == "edge" || v == "edge_app" || v == "diagnostic edge app" || v == "edge application window") {
    return kBrowserEdgeApp;
  }
  if (v == "default" || v == "default_browser" || v == "windows_default" || v == "windows default browser") {
    return kBrowserDefault;
  }
  if (v == "none" || v == "headless" || v == "do not open automatically") return kBrowserNone;
  return kBrowserWebView2;
}

}  // namespace lumivar
