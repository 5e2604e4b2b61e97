// Locators and coordinate pairs arrive as text from station programs, callbooks, cluster spots and typed
// fields. Reading one gives a position inside the globe or nothing, never a crash, and the position of a
// locator is the centre of that same locator: writing it back gives the characters that were read.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "services/grid.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool inGlobe(const lumivar::LatLon& p) {
  return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::fabs(p.latitude) <= 90 &&
         std::fabs(p.longitude) <= 180;
}

void checkWritten(const std::string& grid) { check(grid.size() == 6 && lumivar::looksLikeGrid(grid)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumivar;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto p = maidenheadToLatLon(text); p) {
    check(looksLikeGrid(text) && inGlobe(*p));
    std::string read = trimSpace(text);
    for (char& c : read) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string written = latLonToMaidenhead(p->latitude, p->longitude);
    checkWritten(written);
    check(written.compare(0, std::min<size_t>(read.size(), 6), read, 0, std::min<size_t>(read.size(), 6)) == 0);
  } else {
    check(!looksLikeGrid(text));
  }

  if (auto p = parseLatLon(text)) {
    check(inGlobe(*p));
    checkWritten(latLonToMaidenhead(p->latitude, p->longitude));
  }

  // Any two doubles (infinities and NaN included), as a GPS fix or a decoder may hand them on.
  if (size >= 16) {
    double lat = 0;
    double lon = 0;
    std::memcpy(&lat, data, 8);
    std::memcpy(&lon, data + 8, 8);
    std::string grid = latLonToMaidenhead(lat, lon);
    if (std::isfinite(lat) && std::isfinite(lon)) {
      checkWritten(grid);
    } else {
      check(grid.empty());
    }
    check(grid == latLonToMaidenhead6(lat, lon));
  }
  return 0;
}
