// Binding a secret to the current user on this computer (the Windows Data Protection API, or its
// Linux stand-in: AES-256-GCM under a random per-user key kept in a private file).
#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace lumivar::platform {

/** Protects `plain` for the current user; the result is opaque bytes. */
Result<std::string> protectData(std::string_view plain);

/** Reverses protectData for the same user on the same computer. */
Result<std::string> unprotectData(std::string_view blob);

}  // namespace lumivar::platform
