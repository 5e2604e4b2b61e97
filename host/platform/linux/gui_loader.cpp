/*
 * Loads the desktop plug-in from the running program's own directory and checks that both sides
 * share one ABI version. The outcome, table or failure text, is kept for the life of the process,
 * so a failed load is not retried.
 */
#include "platform/linux/gui_loader.hpp"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/process.hpp"

namespace lumivar::platform {

Result<const lumivar_gui_api*> guiPlugin() {
  static std::once_flag once;
  static const lumivar_gui_api* api = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    auto exe = currentExecutablePath();
    if (!exe) {
      failure = exe.message();
      return;
    }
    // A program at /opt/x/host looks for /opt/x/lumivar-gui.so.
    std::string path = exe->substr(0, exe->find_last_of('/') + 1) + "lumivar-gui.so";
    void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* err = ::dlerror();
      failure = "desktop support unavailable: " + std::string(err ? err : path);
      return;
    }
    auto get = reinterpret_cast<const lumivar_gui_api* (*)()>(::dlsym(lib, "lumivar_gui_get_api"));
    const lumivar_gui_api* table = get ? get() : nullptr;
    if (!table || table->abi_version != LUMIVAR_GUI_ABI_VERSION) {
      failure = "desktop support library " + path + " does not match this program";
      return;
    }
    // The library is not closed after this, which keeps the table's function pointers valid.
    api = table;
  });
  if (!api) return Error{failure};
  return api;
}

}  // namespace lumivar::platform
