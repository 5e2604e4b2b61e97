/*
 * Turns instants and durations into text through fmt.
 */
#include "common/clock.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cstdlib>
#include <ctime>

namespace lumivar {

std::string rfc3339UTC(std::chrono::system_clock::time_point t) {
  // Flooring goes to the earlier second before 1970 too, where a plain cast would go to the later
  // one.
  auto secs = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", fmt::gmtime(static_cast<std::time_t>(secs)));
}

std::string nowRFC3339() { return rfc3339UTC(std::chrono::system_clock::now()); }

std::string formatMillis(std::chrono::nanoseconds d) {
  // Rounding precedes the choice of unit, so 999.6 ms becomes 1000 and prints as "1s".
  auto ms = std::chrono::round<std::chrono::milliseconds>(d).count();
  if (ms < 1000 && ms > -1000) return fmt::format("{}ms", ms);
  std::string s = fmt::format("{}.{:03d}", ms / 1000, static_cast<int>(std::abs(ms % 1000)));
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s + "s";
}

}  // namespace lumivar
