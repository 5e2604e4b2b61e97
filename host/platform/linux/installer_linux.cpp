#include "platform/installer.hpp"
#include "platform/process.hpp"

namespace lumivar::platform {

std::string installerFileName(const std::string& version) { return "ORVEX_Lumivar_Setup_v" + version + ".deb"; }

Status startInstaller(const std::string& path) {
  // The desktop opens a package with its software installer, which asks the operator before anything
  // is installed.
  return startDetached("xdg-open", {path});
}

}  // namespace lumivar::platform
