// /api/geocode: grids and coordinate pairs answered here, anything else asked of the Nominatim search
// service when the operator has switched online place-name lookup on.
#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"
#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

inline constexpr const char* kGeocodeEmpty = "Enter a Maidenhead grid, coordinates, or place name.";
inline constexpr const char* kGeocodeDisabled =
    "Online place-name lookup is disabled. Enable Geocoding in Integration settings or use a grid/coordinates.";
inline constexpr const char* kGeocodeNotFound = "Location not found";
inline constexpr const char* kGeocodeServiceError = "Location service error";
inline constexpr size_t kNominatimBodyCap = 2u << 20;

struct GeocodedPlace {
  std::string label;
  double latitude = 0;
  double longitude = 0;
};

/** Why a Nominatim reply gave no place. */
enum class PlaceProblem { NotFound, BadCoordinates };

struct PlaceResult {
  bool found = false;
  GeocodedPlace place;
  PlaceProblem problem = PlaceProblem::NotFound;
};

/** The first place of a Nominatim reply. Not a list of places, or an empty one: NotFound. A first place
 *  whose lat or lon is not a finite decimal number: BadCoordinates (never a place at 0°, 0°). */
PlaceResult parseNominatimReply(std::string_view body);

/** application/x-www-form-urlencoded form of a text (space as '+'). */
std::string formEncode(std::string_view text);

/** /api/geocode, any method, query `q`. */
void handleGeocode(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
