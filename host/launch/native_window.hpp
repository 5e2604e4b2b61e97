// The native operator window: a desktop window hosting the page in an embedded browser engine.
#pragma once

#include <functional>
#include <string>

#include "common/result.hpp"

namespace lumivar {

class ShutdownSignal;

/** Shows `url` in the native window and returns when the window has closed, or an error when it
 *  cannot be created. `shutdown` (may be null) closes the window when raised; `onClose` (may be empty)
 *  runs after the window has closed. */
Status runNativeAppWindow(const std::string& url, const ShutdownSignal* shutdown, std::function<void()> onClose);

/** The self-contained page shown when the first navigation fails or takes too long. */
std::string nativeNavigationFailurePage(const std::string& url, const std::string& reason);

}  // namespace lumivar
