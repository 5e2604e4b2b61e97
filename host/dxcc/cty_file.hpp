// The amateur-radio country file (cty.dat, as Debian's hamradio-files ships it): every DXCC entity
// (and the WAE-only ones marked "*") with its continent, zones, reference point and UTC offset, and the
// prefixes and exact call signs that belong to it, each of which may override the entity's zones,
// continent, position or offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/result.hpp"

namespace lumivar {

struct DxccEntity {
  std::string name;      // "Australia"
  std::string prefix;    // primary prefix, without the WAE marker: "VK", "IT9"
  bool waeOnly = false;  // on the WAE list but not an ARRL DXCC entity
};

/** What one prefix or exact call stands for: its entity with the overrides it carries applied. */
struct DxccPlace {
  uint32_t entity = 0;  // index into CountryFile::entities
  int cqZone = 0;
  int ituZone = 0;
  std::string continent;  // AF, AN, AS, EU, NA, OC, SA
  double latitude = 0;    // degrees, north positive
  double longitude = 0;   // degrees, east positive (the file itself counts west positive)
  double utcOffset = 0;   // hours, east positive (as the file writes it: -10.0 for Australia's east)
};

struct CountryFile {
  std::vector<DxccEntity> entities;
  std::unordered_map<std::string, DxccPlace> prefixes;
  std::unordered_map<std::string, DxccPlace> exactCalls;
  size_t longestPrefix = 0;
  /** Records or alias entries that could not be read and were left out. */
  size_t skipped = 0;
};

/**
 * Reads the file's text. Malformed records and alias entries are skipped and counted; the result is an
 * error only when no entity at all could be read.
 */
Result<CountryFile> parseCountryFile(std::string_view text);

}  // namespace lumivar
