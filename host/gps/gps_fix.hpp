// The running position fix of one GPS receiver connection, as the NMEA parser builds it and the status
// endpoint shows it.
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace lumivar {

struct gpsFix {
  bool valid = false;
  double latitude = 0;       // degrees, north positive
  double longitude = 0;      // degrees, east positive
  std::string grid;          // 6-character locator of the position
  std::string quality;       // label from the GGA indicator, the GSA dimension or the RMC status
  std::string fixDimension;  // "2D", "3D" or "No fix"
  int64_t satellites = 0;
  double hdop = 0;
  double vdop = 0;
  double pdop = 0;
  double accuracyMeters = 0;  // horizontal error estimate from GST
  double altitudeMeters = 0;  // above mean sea level
  double speedKnots = 0;
  double courseDegrees = 0;
  std::string fixTimeUTC;                                // the sentence's hhmmss.ss field as received
  std::string receivedAt;                                // RFC 3339 with fractional seconds, UTC
  std::chrono::system_clock::time_point receivedTime{};  // the same instant, for the age
  double ageSeconds = 0;                                 // filled when the status is read
  bool stale = false;                                    // filled when the status is read
  std::string source;  // "NMEA GGA" or "NMEA RMC": the sentence that last set the position
};

/** JSON form: `valid` always, every other member only when it is not empty or zero. */
nlohmann::ordered_json fixToJSON(const gpsFix& fix);

/** RFC 3339 in UTC with the fraction of the second (nanoseconds, trailing zeros dropped). */
std::string rfc3339NanoUTC(std::chrono::system_clock::time_point t);

}  // namespace lumivar
