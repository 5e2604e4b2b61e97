/*
 * Works out where the host keeps its files from the platform's folders and one environment
 * variable. A non-blank ORVEX_PORTABLE_ROOT moves the configuration file, while the log and
 * appDataDir ignore it. An empty string means that a root is not available, and callers test for
 * it before choosing a fallback.
 */
#include "launch/paths.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/text.hpp"
#include "platform/folders.hpp"

namespace lumivar {

namespace fs = std::filesystem;

std::string joinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  // An absolute b replaces a: "/x" joined with "/y" gives "/y".
  return (fs::path(a) / b).string();
}

std::string tempDir() { return platform::userTempDir(); }

std::string diagnosticLogPath() { return joinPath(tempDir(), "ORVEX_Lumivar.log"); }

std::string appDataDir() {
  std::string root = platform::localAppDataRoot();
  if (root.empty()) root = tempDir();
  return joinPath(root, "ORVEXLumivar");
}

std::string portableRootDir() {
  const char* raw = std::getenv("ORVEX_PORTABLE_ROOT");
  std::string root = trimSpace(raw ? raw : "");
  if (root.empty()) return {};
  std::error_code ec;
  fs::path abs = fs::absolute(root, ec);
  fs::path chosen = ec ? fs::path(root) : abs;
  // "/srv/a/../b/" becomes "/srv/b/" here and "/srv/b" after the loop, whose size check keeps a
  // bare "/" intact.
  std::string cleaned = chosen.lexically_normal().string();
  // lexically_normal keeps a trailing separator ("a/b/" stays "a/b/"); a cleaned path has none.
  while (cleaned.size() > 1 && cleaned.back() == '/') cleaned.pop_back();
  return cleaned;
}

std::string portableStateDir() {
  std::string root = portableRootDir();
  if (root.empty()) return {};
  return joinPath(joinPath(root, "Data"), "ORVEX");
}

std::string configFilePath() {
  std::string state = portableStateDir();
  if (!state.empty()) return joinPath(state, "integration-config.json");
  std::string base = platform::roamingAppDataRoot();
  if (base.empty()) base = appDataDir();
  return joinPath(joinPath(base, "ORVEXLumivar"), "integration-config.json");
}

}  // namespace lumivar
