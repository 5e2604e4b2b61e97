// NMEA comes from a serial device that may send anything: binary protocols, noise at a wrong speed,
// lines without end. Splitting and parsing must give lines and errors, never a crash, and whatever the
// fix holds must encode as JSON (valid UTF-8) for the status endpoint.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gps/gps_status.hpp"
#include "gps/nmea_lines.hpp"
#include "gps/nmea_parser.hpp"
#include "integrations/utf8_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lumivar::nmeaLineSplitter splitter;
  lumivar::gpsNMEAParser parser;
  lumivar::gpsRuntimeStatus status;
  auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1714586649));
  // Feed in uneven pieces, as reads from a port arrive.
  size_t piece = 1;
  while (!bytes.empty()) {
    size_t n = std::min(bytes.size(), piece);
    for (const auto& line : splitter.feed(bytes.substr(0, n))) {
      if (line.overflow) continue;
      status.lastSentence = lumivar::validUTF8(line.text);
      auto parsed = parser.parseLine(line.text, now);
      if (!parsed) status.lastError = parsed.message();
    }
    bytes.remove_prefix(n);
    piece = piece * 3 + 1;
  }
  status.fix = parser.fix();
  (void)lumivar::statusToJSON(status).dump();  // throws (and the fuzzer reports it) on invalid UTF-8
  return 0;
}
