#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dialog.hpp"
#include "platform/linux/gui_loader.hpp"

namespace lumivar::platform {

bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

Status showErrorDialog(const std::string& caption, const std::string& text) {
  // Standard error always gets the text: it is what a terminal or a service log shows.
  std::fprintf(stderr, "%s\n\n%s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  if (!hasDisplay()) return {};
  auto gui = guiPlugin();
  if (!gui) return Error{gui.message()};
  if ((*gui)->show_error(caption.c_str(), text.c_str()) != 0) return Error{"could not open the display"};
  return {};
}

}  // namespace lumivar::platform
