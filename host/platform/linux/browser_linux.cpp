/*
 * Builds the Linux browser commands as argument lists without starting them; an empty list makes
 * launchEdgeApp use the default browser.
 */
#include <string>
#include <vector>

#include "platform/browser.hpp"
#include "platform/process.hpp"

namespace lumivar::platform {

Command defaultBrowserCommand(const std::string& url) { return {"xdg-open", {url}}; }

std::vector<Command> appWindowBrowserCommands(const std::string& url, const std::string& profileDir) {
  std::vector<Command> out;
  for (const char* name : {"chromium", "microsoft-edge", "google-chrome"}) {
    if (!programAvailable(name)) continue;
    // The separate user-data-dir keeps this window apart from the user's own browser session.
    out.push_back({name, {"--app=" + url, "--start-maximized", "--no-first-run", "--user-data-dir=" + profileDir}});
  }
  return out;
}

}  // namespace lumivar::platform
