// Local / Offline Mode: the browser application opened from files on disk, with no server.
#pragma once

#include <string>

#include "common/result.hpp"

namespace lumivar {

/** Copies the stored files to the offline folder and opens them; returns after the native window has
 *  closed, or at once after starting a browser. */
Status runOffline(const std::string& browserMode);

}  // namespace lumivar
