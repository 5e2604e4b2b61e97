// NMEA 0183 sentences from a GPS receiver, folded into one running position fix. Pure: no I/O, no
// clock (the caller passes the receive time), no locks.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "gps/gps_fix.hpp"

namespace lumivar {

/** True when the trimmed line starts with "$" and, when it carries a "*", the two hexadecimal digits
 *  after the last "*" equal the exclusive-or of everything between "$" and that "*". A line without
 *  "*" is accepted (receivers may leave the checksum out). */
bool gpsChecksumValid(std::string_view line);

/** An NMEA ddmm.mmmm (or dddmm.mmmm) field with its hemisphere letter, in degrees. Errors: "missing NMEA
 *  coordinate", an unreadable number, "latitude out of range", "longitude out of range". */
Result<double> nmeaCoordinate(std::string_view value, std::string_view hemisphere, bool isLatitude);

/** The trimmed field as a number; anything that does not read as a finite number gives 0. */
double nmeaFloat(std::string_view field);
/** The trimmed field as a decimal integer; anything else gives 0. */
int64_t nmeaInt(std::string_view field);

class gpsNMEAParser {
 public:
  /** Folds one line into the fix. Returns true when the sentence is one of GGA, RMC, GSA, GST (any
   *  talker), false for any other sentence; an error leaves the fix as it was. */
  Result<bool> parseLine(std::string_view line, std::chrono::system_clock::time_point received);

  const gpsFix& fix() const { return fix_; }

 private:
  using Fields = std::vector<std::string_view>;
  Status parseGGA(const Fields& f);
  Status parseRMC(const Fields& f);
  void parseGSA(const Fields& f);
  void parseGST(const Fields& f);
  // Reads latitude, hemisphere, longitude, hemisphere from four fields; sets nothing on an error.
  Status setPosition(const Fields& f, size_t latitudeField, const char* source);
  void setQualityLabel();

  gpsFix fix_;
  int64_t lastGGAQuality_ = 0;
  bool lastRMCActive_ = false;
};

}  // namespace lumivar
