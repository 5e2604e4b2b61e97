#include "services/grid.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "common/text.hpp"

namespace lumivar {

namespace {

// The same doubles the browser uses: 1/12 and 1/24 degree, one subsquare.
constexpr double kSubsquareLon = 1.0 / 12.0;
constexpr double kSubsquareLat = 1.0 / 24.0;
constexpr const char* kInvalidGrid = "invalid 4-, 6-, or 8-character Maidenhead grid";

bool inRange(char c, char lo, char hi) { return c >= lo && c <= hi; }

/** Trimmed, ASCII upper-cased locator text when it is one, else nothing. */
std::optional<std::string> normalizedGrid(std::string_view text) {
  std::string g = trimSpace(text);
  if (g.size() != 4 && g.size() != 6 && g.size() != 8) return std::nullopt;
  for (char& c : g) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (size_t i = 0; i < g.size(); ++i) {
    bool ok = false;
    switch (i) {
      case 0:
      case 1:
        ok = inRange(g[i], 'A', 'R');
        break;
      case 4:
      case 5:
        ok = inRange(g[i], 'A', 'X');
        break;
      default:
        ok = inRange(g[i], '0', '9');
        break;
    }
    if (!ok) return std::nullopt;
  }
  return g;
}

/** Builds the 6 characters from shifted coordinates: 0 <= x < 360 (longitude), 0 <= y < 180. */
std::string encodeShifted(double x, double y) {
  const int fieldLon = static_cast<int>(x / 20);
  const int fieldLat = static_cast<int>(y / 10);
  x -= fieldLon * 20;
  y -= fieldLat * 10;
  const int squareLon = static_cast<int>(x / 2);
  const int squareLat = static_cast<int>(y);
  x -= squareLon * 2;
  y -= squareLat;
  const int subLon = static_cast<int>(x / kSubsquareLon);
  const int subLat = static_cast<int>(y / kSubsquareLat);
  std::string out(6, ' ');
  out[0] = static_cast<char>('A' + fieldLon);
  out[1] = static_cast<char>('A' + fieldLat);
  out[2] = static_cast<char>('0' + squareLon);
  out[3] = static_cast<char>('0' + squareLat);
  out[4] = static_cast<char>('A' + subLon);
  out[5] = static_cast<char>('A' + subLat);
  return out;
}

bool isSeparator(char c) { return c == ' ' || c == ',' || c == ';' || c == '\t'; }

/** A whole field as a decimal number: optional sign, digits, fraction and exponent. */
std::optional<double> parseDecimal(std::string_view field) {
  // from_chars takes no leading '+'; a sign must still be followed by the number itself.
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    if (field.empty() || field.front() == '-' || field.front() == '+') return std::nullopt;
  }
  double v = 0;
  const char* end = field.data() + field.size();
  auto [ptr, ec] = std::from_chars(field.data(), end, v, std::chars_format::general);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

}  // namespace

bool looksLikeGrid(std::string_view text) { return normalizedGrid(text).has_value(); }

Result<LatLon> maidenheadToLatLon(std::string_view text) {
  auto grid = normalizedGrid(text);
  if (!grid) return Error{kInvalidGrid};
  const std::string& g = *grid;
  auto letter = [&](size_t i) { return static_cast<double>(g[i] - 'A'); };
  auto digit = [&](size_t i) { return static_cast<double>(g[i] - '0'); };
  // Same order of operations as the browser, so both sides produce the same doubles.
  double lon = letter(0) * 20 - 180 + digit(2) * 2;
  double lat = letter(1) * 10 - 90 + digit(3);
  double lonSize = 2;
  double latSize = 1;
  if (g.size() >= 6) {
    lon += letter(4) * kSubsquareLon;
    lat += letter(5) * kSubsquareLat;
    lonSize = kSubsquareLon;
    latSize = kSubsquareLat;
  }
  if (g.size() >= 8) {
    lonSize /= 10;
    latSize /= 10;
    lon += digit(6) * lonSize;
    lat += digit(7) * latSize;
  }
  return LatLon{lat + latSize / 2, lon + lonSize / 2};
}

std::string latLonToMaidenhead(double latitude, double longitude) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return {};
  const double y = std::fmax(-89.999999, std::fmin(89.999999, latitude)) + 90;
  // fmod is exact, so a longitude many turns out wraps to its true place; adding 180 first would round
  // away the degrees of a large one (past about 1e16) and move it to another square.
  double x = std::fmod(std::fmod(longitude, 360) + 180, 360);
  // A negative longitude leaves a negative remainder; wrap it rather than emit a character before 'A'.
  if (x < 0) x += 360;
  return encodeShifted(x, y);
}

std::string latLonToMaidenhead6(double latitude, double longitude) { return latLonToMaidenhead(latitude, longitude); }

std::optional<LatLon> parseLatLon(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSeparator(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !isSeparator(text[i])) ++i;
    if (i > start) {
      if (fields.size() == 2) return std::nullopt;
      fields.push_back(text.substr(start, i - start));
    }
  }
  if (fields.size() != 2) return std::nullopt;
  auto lat = parseDecimal(fields[0]);
  auto lon = parseDecimal(fields[1]);
  // Written as "not inside" so that NaN is refused too.
  if (!lat || !lon || !(*lat >= -90 && *lat <= 90) || !(*lon >= -180 && *lon <= 180)) return std::nullopt;
  return LatLon{*lat, *lon};
}

}  // namespace lumivar
