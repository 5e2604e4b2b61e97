// Maidenhead grid locators and coordinate pairs. The browser application carries an identical copy of
// the locator arithmetic (web/src/geo/maidenhead.js); a shared fixture keeps the two in step.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace lumivar {

/** A position in decimal degrees, WGS 84, north and east positive. */
struct LatLon {
  double latitude = 0;
  double longitude = 0;
};

/** True when the trimmed text, in any letter case, is a 4-, 6- or 8-character locator. */
bool looksLikeGrid(std::string_view text);

/**
 * Centre of a locator's area. Trims and upper-cases first; anything that is not a 4-, 6- or 8-character
 * locator gives the error "invalid 4-, 6-, or 8-character Maidenhead grid".
 */
Result<LatLon> maidenheadToLatLon(std::string_view text);

/**
 * The 6-character upper-case locator of a point (degrees). Latitude is held just inside the poles and
 * longitude wraps, so +180 lands in the field of -180. Non-finite input gives the empty text.
 */
std::string latLonToMaidenhead(double latitude, double longitude);

/** The locator of a GPS fix; the same 6 characters as latLonToMaidenhead for every input. */
std::string latLonToMaidenhead6(double latitude, double longitude);

/**
 * A "latitude longitude" pair in text, the two numbers separated by runs of blanks, commas, semicolons or
 * tabs. Nothing when there are not exactly two decimal numbers or either is out of range (bounds
 * included). The order is always latitude first; no swap is attempted.
 */
std::optional<LatLon> parseLatLon(std::string_view text);

}  // namespace lumivar
