// Lines from a cluster node are free text from the network: cleaning and spot parsing must give a spot
// or nothing, never a crash, and a cleaned line must always encode as JSON (valid UTF-8).
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cluster/cluster_text.hpp"
#include "cluster/spot_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace std::chrono;
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  const auto now = sys_days{year{2024} / 6 / 12} + hours{23} + minutes{55};
  (void)lumivar::parseDXClusterLine(raw, now);
  std::string line = lumivar::cleanClusterLine(raw);
  (void)nlohmann::json{{"line", line}}.dump();
  if (auto spot = lumivar::parseDXClusterLine(line, now)) {
    if (!std::isfinite(spot->frequencyKHz) || spot->frequencyKHz <= 0) std::abort();
    if (spot->band != lumivar::bandForFrequencyKHz(spot->frequencyKHz)) std::abort();
    (void)lumivar::spotToJSON(*spot).dump();
  }
  (void)lumivar::splitPostLogin(raw);
  return 0;
}
