/*
 * Answers a place query from the cheapest source that understands it: a grid locator, then a
 * coordinate pair, then the online search. The first two need no network, so they work with the
 * geocoding module off. The online path encodes the text into a URL, sends it, and reduces the
 * reply to a PlaceResult before anything is written. Each success goes out through one writer, so
 * callers see the same four fields whatever the source.
 */
#include "services/geocode.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/text.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"
#include "services/grid.hpp"
#include "services/network_evidence.hpp"
#include "services/outbound_http.hpp"
#include "services/service_urls.hpp"
#include "services/solar_parse.hpp"

namespace lumivar {

namespace {

void writeLocation(HttpResponse& res, const std::string& label, double latitude, double longitude,
                   const std::string& grid) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["label"] = label;
  o["latitude"] = latitude;
  o["longitude"] = longitude;
  o["grid"] = grid;
  writeJSON(res, o);
}

// Touches ASCII letters alone, which is enough because its input has already passed looksLikeGrid.
std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

// The bytes are read as unsigned so that c >> 4 stays within 0 to 15; a negative char would index
// outside kHex. UTF-8 is escaped byte by byte: "é" (C3 A9) becomes "%C3%A9".
std::string formEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

PlaceResult parseNominatimReply(std::string_view body) {
  PlaceResult r;
  // With exceptions off, malformed JSON comes back as a discarded value and ends as NotFound, the
  // default problem.
  auto doc = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_array() || doc.empty() || !doc[0].is_object()) return r;
  const auto& first = doc[0];
  auto coordinate = [&](const char* key) {
    auto it = first.find(key);
    // numberFromAny's fallback (NaN) marks a value that is missing or does not parse.
    return it == first.end() ? std::nan("") : numberFromAny(*it, std::nan(""));
  };
  double lat = coordinate("lat");
  double lon = coordinate("lon");
  if (std::isnan(lat) || std::isnan(lon)) {
    r.problem = PlaceProblem::BadCoordinates;
    return r;
  }
  auto name = first.find("display_name");
  r.found = true;
  // A missing or non-text display_name gives an empty label, not a failure; the coordinates are
  // what make a place.
  r.place = {name != first.end() && name->is_string() ? name->get<std::string>() : "", lat, lon};
  return r;
}

void handleGeocode(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  std::string q = trimSpace(req.param("q"));
  if (q.empty()) {
    writeError(res, 400, kGeocodeEmpty);
    return;
  }
  // The reply keeps the locator's own length: "jo22" returns grid "JO22" with the centre 52.5,
  // 5.0. A pair gets six characters instead: "41.7, -72.7" gives "FN31PQ".
  if (looksLikeGrid(q)) {
    if (auto centre = maidenheadToLatLon(q)) {
      writeLocation(res, upper(q), centre->latitude, centre->longitude, upper(q));
      return;
    }
  }
  if (auto pair = parseLatLon(q)) {
    writeLocation(res, q, pair->latitude, pair->longitude, latLonToMaidenhead(pair->latitude, pair->longitude));
    return;
  }
  // Checked after the local forms, so that switching the module off refuses place names alone.
  if (!rt.moduleEnabled("geocoding")) {
    writeError(res, 403, kGeocodeDisabled);
    return;
  }

  OutboundRequest lookup;
  lookup.url = serviceURL(kNominatimService, "/search?format=jsonv2&limit=1&q=" + formEncode(q));
  lookup.headers = {{"Accept-Language", "en"}};
  lookup.maxBytes = kNominatimBodyCap;
  lookup.onlyOK = true;
  lookup.control.cancelled = [&req] { return req.cancelled(); };
  OutboundReply reply = rt.httpClient->send(lookup);
  if (reply.failure == FetchFailure::Status) {
    writeError(res, 502, kGeocodeServiceError);
    return;
  }
  if (!reply.ok()) {
    writeError(res, 502, "Location lookup failed: " + reply.error);
    return;
  }
  PlaceResult found = parseNominatimReply(reply.body);
  if (!found.found) {
    writeError(res, found.problem == PlaceProblem::BadCoordinates ? 502 : 404,
               found.problem == PlaceProblem::BadCoordinates ? kGeocodeServiceError : kGeocodeNotFound);
    return;
  }
  // Reached after a usable online place; local answers and failed lookups return earlier.
  touchInternetService(rt, "geocoding");
  const auto& p = found.place;
  writeLocation(res, p.label, p.latitude, p.longitude, latLonToMaidenhead(p.latitude, p.longitude));
}

}  // namespace lumivar
