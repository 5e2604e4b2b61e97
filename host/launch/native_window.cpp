#include "launch/native_window.hpp"

namespace lumivar {

Status runNativeAppWindow(const std::string&, const ShutdownSignal*, std::function<void()>) {
  return Error{"the native application window is not available in this build"};
}

}  // namespace lumivar
