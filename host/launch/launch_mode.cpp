/*
 * Reads the command line and words the texts that go with it. Both argument scans trim and
 * lower-case each argument and compare it whole, but their precedence differs: the last mode
 * switch wins, whereas the first request for help or version does. The functions keep no state
 * between calls.
 */
#include "launch/launch_mode.hpp"

#include <array>
#include <utility>

#include "common/text.hpp"
#include "launch/identity.hpp"

namespace lumivar {

std::string parseLaunchMode(const std::vector<std::string>& args) {
  // The count must follow the list: too small does not compile, and too large leaves null names
  // that the comparison below cannot take.
  static const std::array<std::pair<const char*, const char*>, 13> kSwitches{{
      {"--integration", kModeIntegration},
      {"--integrations", kModeIntegration},
      {"--integration-mode", kModeIntegration},
      {"--unified", kModeIntegration},
      {"--unified-mode", kModeIntegration},
      {"--lan", kModeLAN},
      {"--lan-mode", kModeLAN},
      {"--safe", kModeSafe},
      {"--safe-mode", kModeSafe},
      {"--offline", kModeOffline},
      {"--offline-mode", kModeOffline},
      {"--local", kModeOffline},
      {"--local-mode", kModeOffline},
  }};
  std::string mode = kModeIntegration;
  for (const auto& raw : args) {
    std::string arg = toLower(trimSpace(raw));
    for (const auto& [name, value] : kSwitches) {
      // The scan goes on after a match, so "--safe --offline" ends as offline.
      if (arg == name) mode = value;
    }
  }
  return mode;
}

namespace {

// launch_test.cpp compares the first line in full and looks for "--version" in the rest.
constexpr const char* kUsage =
    "Usage: lumivar [--integration | --lan | --safe | --offline]\n"
    "       lumivar --help | --version\n"
    "\n"
    "HF propagation planner for amateur-radio operators. Serves its interface on 127.0.0.1\n"
    "(port 17835, or a free port) and opens it in a window.\n"
    "\n"
    "Launch modes (the last one given wins):\n"
    "  --integration, --integration-mode   local server with every enabled connector (default)\n"
    "  --lan, --lan-mode                   also reachable from the shack network with the station token\n"
    "  --safe, --safe-mode                 every module, shack-network access and auto-connect off\n"
    "  --offline, --offline-mode, --local  no server; the interface opened from disk\n"
    "\n"
    "  -h, --help                          print this help and exit\n"
    "  -V, --version                       print the version and exit\n"
    "\n"
    "Environment: ORVEX_BROWSER_MODE (webview2, edge_app, default_browser, none), ORVEX_PORTABLE_ROOT.\n"
    "See lumivar(1) for the files and the diagnostic log.\n";

}  // namespace

std::optional<std::string> informationRequest(const std::vector<std::string>& args) {
  for (const auto& raw : args) {
    std::string arg = toLower(trimSpace(raw));
    if (arg == "-h" || arg == "--help" || arg == "-help") return std::string(kUsage);
    // The argument is already lower-cased, so -V arrives here as -v and both spellings print the
    // version.
    if (arg == "-v" || arg == "--version") return std::string(kProductName) + " " + kVersionLabel + "\n";
  }
  return std::nullopt;
}

std::string modeStartFailureTitle(const std::string& mode) {
  std::string title = mode;
  // In ASCII a capital lies 32 below its small letter: 'l' (108) becomes 'L' (76). An empty mode
  // or any other first character stays as it is.
  if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = static_cast<char>(title[0] - 32);
  return title + " Mode could not start";
}

}  // namespace lumivar
