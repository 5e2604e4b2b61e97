// The place database for a page opened from disk. A browser refuses to fetch a file from a page that
// is itself a file, but it runs a script beside it: places.js carries the bytes of places.bin,
// base64-encoded, and the page decodes them exactly as it decodes the served file.
#pragma once

#include <string>
#include <string_view>

namespace lumivar {

/** The name of the script beside the offline page. */
inline constexpr std::string_view kOfflinePlaceScriptName = "places.js";

/** A script that assigns `bytes`, base64-encoded, to window.ORVEX_PLACE_BYTES. */
std::string offlinePlaceScript(std::string_view bytes);

}  // namespace lumivar
