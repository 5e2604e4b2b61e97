// A temporary home for tests: HOME, TMPDIR, APPDATA, LOCALAPPDATA and the XDG folders all point into
// one fresh folder, so no test touches a real user's files. Restores the environment when destroyed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace lumivar::testing {

// Swaps environment variables for the lifetime of one object. The constructor passes each variable
// through set or unset, which hand the name to remember before changing it; the destructor replays
// what remember kept, then deletes the folder. Tests may call set and unset for further variables
// and get the same restoration. Objects whose lifetimes overlap must end in reverse order, or the
// later one puts back the earlier one's values.
class TempHome {
 public:
  TempHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumivar-test-XXXXXX").string();
    // mkdtemp replaces the X's inside tmpl itself, so tmpl names the real folder afterwards.
    root_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    for (const char* sub : {"tmp", "appdata", "localappdata", "data", "config"}) {
      std::filesystem::create_directories(std::filesystem::path(root_) / sub);
    }
    set("HOME", root_);
    set("TMPDIR", root_ + "/tmp");
    set("APPDATA", root_ + "/appdata");
    set("LOCALAPPDATA", root_ + "/localappdata");
    set("XDG_DATA_HOME", root_ + "/data");
    set("XDG_CONFIG_HOME", root_ + "/config");
    unset("ORVEX_PORTABLE_ROOT");
    unset("ORVEX_BROWSER_MODE");
  }
  ~TempHome() {
    for (auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }

  void set(const std::string& name, const std::string& value) {
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    ::unsetenv(name.c_str());
  }

 private:
  void remember(const std::string& name) {
    // The first value wins: after setting HOME twice, the destructor still restores the value from
    // before both.
    if (saved_.count(name)) return;
    const char* v = std::getenv(name.c_str());
    saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
  }

  std::string root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace lumivar::testing
