// The country file comes from a package on disk, which the operator (or a broken download) can replace:
// reading any text gives entities whose zones, continents and positions are in range and prefixes and
// calls that point at them, or an error, never a crash; and looking calls up in what was read (the
// input's last line, then each blank-separated word of it) finds only those entities.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dxcc/cty_file.hpp"
#include "dxcc/dxcc_lookup.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void checkPlace(const lumivar::CountryFile& f, const lumivar::DxccPlace& p) {
  check(p.entity < f.entities.size());
  check(p.cqZone >= 1 && p.cqZone <= 40 && p.ituZone >= 1 && p.ituZone <= 90);
  check(p.continent.size() == 2);
  check(std::isfinite(p.latitude) && std::fabs(p.latitude) <= 90 && std::isfinite(p.longitude) &&
        std::fabs(p.longitude) <= 180 && std::fabs(p.utcOffset) <= 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumivar;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = parseCountryFile(text);
  if (!parsed) return 0;
  const CountryFile& f = *parsed;
  check(!f.entities.empty());
  size_t longest = 0;
  for (const auto& [key, place] : f.prefixes) {
    checkPlace(f, place);
    check(!key.empty());
    longest = key.size() > longest ? key.size() : longest;
  }
  check(longest == f.longestPrefix);
  for (const auto& [key, place] : f.exactCalls) checkPlace(f, place);

  std::string_view body = text;
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  size_t nl = body.find_last_of('\n');
  std::string_view last = nl == std::string_view::npos ? body : body.substr(nl + 1);
  auto lookup = [&](std::string_view call) {
    if (auto m = lookupDxcc(f, call)) {
      check(m->entity >= f.entities.data() && m->entity < f.entities.data() + f.entities.size());
      checkPlace(f, m->place);
      check(!m->matched.empty());
    }
  };
  lookup(last);
  while (!last.empty()) {
    size_t blank = last.find(' ');
    lookup(last.substr(0, blank));
    last.remove_prefix(blank == std::string_view::npos ? last.size() : blank + 1);
  }
  return 0;
}
