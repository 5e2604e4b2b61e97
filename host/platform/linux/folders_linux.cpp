#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.hpp"
#include "platform/folders.hpp"

namespace lumivar::platform {

namespace {

// A variable that is set wins even when empty: the Windows rules treat an empty APPDATA or
// LOCALAPPDATA as "missing" and fall back further, and tests rely on reaching those fall-backs.
const char* envOrNull(const char* name) { return std::getenv(name); }

std::string nonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string homeDir() { return nonEmptyEnv("HOME"); }

bool privateFolderOfMine(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string userTempDir() {
  std::string tmp = nonEmptyEnv("TMPDIR");
  if (!tmp.empty()) return tmp;
  std::string runtime = nonEmptyEnv("XDG_RUNTIME_DIR");
  if (!runtime.empty() && privateFolderOfMine(runtime)) return runtime;
  std::string home = homeDir();
  std::string dir =
      home.empty() ? "/tmp/ORVEXLumivar-" + std::to_string(::geteuid()) : home + "/.cache/ORVEXLumivar/tmp";
  (void)ensureDir(dir, 0700);
  return dir;
}

std::string localAppDataRoot() {
  if (const char* v = envOrNull("LOCALAPPDATA")) return v;
  std::string xdg = nonEmptyEnv("XDG_DATA_HOME");
  if (!xdg.empty()) return xdg;
  std::string home = homeDir();
  return home.empty() ? std::string() : home + "/.local/share";
}

std::string roamingAppDataRoot() {
  if (const char* v = envOrNull("APPDATA")) return v;
  std::string xdg = nonEmptyEnv("XDG_CONFIG_HOME");
  if (!xdg.empty()) return xdg;
  std::string home = homeDir();
  return home.empty() ? std::string() : home + "/.config";
}

}  // namespace lumivar::platform
