/*
 * Parses the country file's text into a list of entities and two tables, one of prefixes and one
 * of exact calls. The text is cut into records at semicolons; a record's first line gives the
 * entity and its default place, and each alias entry then applies its overrides to a copy of that
 * place. Places refer to their entity by its index in the list, so the list must not be reordered
 * afterwards. A bad alias entry costs only itself, while a bad header costs its whole record.
 */
#include "dxcc/cty_file.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace lumivar {
namespace {

constexpr std::array<std::string_view, 7> kContinents{"AF", "AN", "AS", "EU", "NA", "OC", "SA"};
// Every real prefix or call is far shorter; a longer token is noise, and bounding it bounds the
// longest-prefix search too.
constexpr size_t kMaxToken = 24;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// from_chars takes no leading plus sign, hence its removal. The whole text must be used up, so
// "12x" is refused, and isfinite rejects the "inf" and "nan" that from_chars accepts.
std::optional<double> number(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> zone(std::string_view s, int highest) {
  s = trim(s);
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < 1 || v > highest) return std::nullopt;
  return v;
}

bool knownContinent(std::string_view s) {
  for (auto c : kContinents) {
    if (c == s) return true;
  }
  return false;
}

// Lower-case letters are not included: in an alias entry they end the key and are then refused as
// an unknown opening mark.
bool callChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'; }

bool validLatitude(double v) { return v >= -90 && v <= 90; }
bool validLongitude(double v) { return v >= -180 && v <= 180; }

// The text between `open` and `close` starting at `pos` (which holds `open`); pos moves past `close`.
std::optional<std::string_view> group(std::string_view token, size_t& pos, char close) {
  // The search starts one past the opening mark, because "~" closes with the same character and
  // would otherwise find itself.
  size_t end = token.find(close, pos + 1);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view inside = token.substr(pos + 1, end - pos - 1);
  pos = end + 1;
  return inside;
}

// One alias entry: "=" for an exact call, the prefix or call, then any of (cq) [itu] <lat/lon> {cont}
// ~offset~ in any order. False when the entry is malformed; `place` then holds partial changes only.
bool readAlias(std::string_view token, std::string& key, bool& exact, DxccPlace& place) {
  size_t pos = 0;
  // As an example, "=AB1C(5)[8]" sets exact, gives the key "AB1C", CQ zone 5 and ITU zone 8, and
  // leaves the continent, position and offset as the header had them.
  exact = !token.empty() && token.front() == '=';
  if (exact) pos = 1;
  size_t start = pos;
  while (pos < token.size() && callChar(token[pos])) ++pos;
  key.assign(token.substr(start, pos - start));
  if (key.empty() || key.size() > kMaxToken) return false;
  while (pos < token.size()) {
    char open = token[pos];
    char close = open == '(' ? ')' : open == '[' ? ']' : open == '<' ? '>' : open == '{' ? '}' : open == '~' ? '~' : 0;
    if (close == 0) return false;
    auto inside = group(token, pos, close);
    if (!inside) return false;
    if (open == '(') {
      auto v = zone(*inside, 40);
      if (!v) return false;
      place.cqZone = *v;
    } else if (open == '[') {
      auto v = zone(*inside, 90);
      if (!v) return false;
      place.ituZone = *v;
    } else if (open == '<') {
      size_t slash = inside->find('/');
      if (slash == std::string_view::npos) return false;
      auto lat = number(inside->substr(0, slash));
      auto lon = number(inside->substr(slash + 1));
      if (!lat || !lon || !validLatitude(*lat) || !validLongitude(*lon)) return false;
      place.latitude = *lat;
      // The file counts west as positive, so the sign is turned: 75.5 becomes -75.5. Zero is
      // handled apart because negating it would give -0.0.
      place.longitude = *lon == 0 ? 0 : -*lon;
    } else if (open == '{') {
      if (!knownContinent(*inside)) return false;
      place.continent = std::string(*inside);
    } else {
      auto v = number(*inside);
      if (!v || std::fabs(*v) > 24) return false;
      place.utcOffset = *v;
    }
  }
  return true;
}

// The place holds the defaults that the record's aliases start from; its entity index stays 0
// until parseCountryFile sets it.
struct Header {
  DxccEntity entity;
  DxccPlace place;
};

// "Name: cq: itu: cont: lat: lon: offset: prefix:" on one line.
std::optional<Header> readHeader(std::string_view line) {
  // Each of the eight fields must end in a colon, the last one too, and only blanks may follow it.
  std::array<std::string_view, 8> f;
  for (size_t i = 0; i < f.size(); ++i) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    f[i] = trim(line.substr(0, colon));
    line.remove_prefix(colon + 1);
  }
  if (!trim(line).empty()) return std::nullopt;
  Header h;
  h.entity.name = std::string(f[0]);
  auto cq = zone(f[1], 40);
  auto itu = zone(f[2], 90);
  auto lat = number(f[4]);
  auto lon = number(f[5]);
  auto offset = number(f[6]);
  std::string_view prefix = f[7];
  // The marker is removed before the prefix is checked, so a lone "*" is refused as an empty
  // prefix.
  h.entity.waeOnly = !prefix.empty() && prefix.front() == '*';
  if (h.entity.waeOnly) prefix.remove_prefix(1);
  if (h.entity.name.empty() || !cq || !itu || !knownContinent(f[3]) || !lat || !lon || !offset ||
      !validLatitude(*lat) || !validLongitude(*lon) || std::fabs(*offset) > 24 || prefix.empty() ||
      prefix.size() > kMaxToken) {
    return std::nullopt;
  }
  h.entity.prefix = std::string(prefix);
  h.place.cqZone = *cq;
  h.place.ituZone = *itu;
  h.place.continent = std::string(f[3]);
  h.place.latitude = *lat;
  h.place.longitude = *lon == 0 ? 0 : -*lon;
  h.place.utcOffset = *offset;
  return h;
}

}  // namespace

Result<CountryFile> parseCountryFile(std::string_view text) {
  CountryFile file;
  std::string key;
  while (true) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    if (text.empty()) break;
    // A record: its header line, then alias entries separated by commas up to the semicolon.
    size_t semicolon = text.find(';');
    // Without a semicolon substr takes everything left, so an unterminated last record is still
    // read.
    std::string_view record = text.substr(0, semicolon);
    text.remove_prefix(semicolon == std::string_view::npos ? text.size() : semicolon + 1);
    size_t eol = record.find('\n');
    auto header = readHeader(record.substr(0, eol));
    // A header with no line break after it is refused even if its fields are good. The record
    // counts as one skip, however many aliases it has.
    if (!header || eol == std::string_view::npos) {
      ++file.skipped;
      continue;
    }
    // Taken before push_back, so it equals the position the entity is about to get.
    auto index = static_cast<uint32_t>(file.entities.size());
    header->place.entity = index;
    // The header's own prefix is not entered in the prefix table; it can be matched only if the
    // alias list names it as well.
    file.entities.push_back(std::move(header->entity));
    std::string_view aliases = record.substr(eol + 1);
    while (!aliases.empty()) {
      size_t comma = aliases.find(',');
      std::string_view token = trim(aliases.substr(0, comma));
      aliases.remove_prefix(comma == std::string_view::npos ? aliases.size() : comma + 1);
      // Empty entries, as after a doubled or trailing comma, are passed over without being counted
      // as skipped.
      if (token.empty()) continue;
      // A fresh copy for each entry keeps overrides from leaking into the next one, and the
      // partial changes of a malformed entry vanish with it.
      DxccPlace place = header->place;
      bool exact = false;
      if (!readAlias(token, key, exact, place)) {
        ++file.skipped;
        continue;
      }
      // The first entity to claim a prefix or call keeps it, as the file's own order ranks them.
      if (exact) {
        file.exactCalls.try_emplace(key, std::move(place));
      } else {
        // The look-up starts its search at longestPrefix, so a value too low would hide longer
        // prefixes. A duplicate key cannot raise it, since its length was counted when it was
        // first inserted.
        if (file.prefixes.try_emplace(key, std::move(place)).second && key.size() > file.longestPrefix) {
          file.longestPrefix = key.size();
        }
      }
    }
  }
  if (file.entities.empty()) return Error{"no country records could be read"};
  return file;
}

}  // namespace lumivar
