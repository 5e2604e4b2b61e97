#include <string>

#include "platform/installation.hpp"
#include "platform/process.hpp"

namespace lumivar::platform {

namespace {

// Shell scripts installed beside the program (and copied beside it in the build tree).
std::string besideProgram(const std::string& name) {
  auto exe = currentExecutablePath();
  if (!exe) return name;
  return exe->substr(0, exe->find_last_of('/') + 1) + name;
}

}  // namespace

std::string diagnosticBrowserLauncher() { return besideProgram("launch-diagnostic-browser"); }

std::string diagnosticLogOpener() { return besideProgram("open-diagnostic-log"); }

}  // namespace lumivar::platform
