#include "launch/launch_mode.hpp"

#include <array>
#include <utility>

#include "common/text.hpp"

namespace lumivar {

std::string parseLaunchMode(const std::vector<std::string>& args) {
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
      if (arg == name) mode = value;
    }
  }
  return mode;
}

std::string modeStartFailureTitle(const std::string& mode) {
  std::string title = mode;
  if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = static_cast<char>(title[0] - 32);
  return title + " Mode could not start";
}

}  // namespace lumivar
