/*
 * Checks NMEA lines, folds the useful ones into one running position fix, and renders that fix as
 * JSON. parseLine cuts a line at its commas, picks a rule by the last three letters of the
 * address, and hands the fields to one handler; then the quality label is worked out again and the
 * receive time stored. The handlers share the fix, the last GGA indicator and the last RMC status,
 * so the result of a sentence depends on those before it. A plain number that cannot be read
 * becomes 0, while a bad coordinate is an error.
 */
#include "gps/nmea_parser.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <ctime>
#include <optional>

#include "common/text.hpp"
#include "integrations/utf8_text.hpp"
#include "services/grid.hpp"

namespace lumivar {

namespace {

// The result is a view into the caller's bytes and lives no longer than they do.
std::string_view trimView(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A finite decimal number spelled the whole field long; a leading "+" is allowed.
std::optional<double> readDouble(std::string_view s) {
  // from_chars takes a leading minus but refuses a plus, so the plus is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars accepts "nan" and "inf" and stops without an error at the first foreign character:
  // "48O7.038" would read as 48. The end check and isfinite refuse both.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// GGA quality indicators that have a label of their own; 3 (PPS) and anything above 8 have none.
const char* ggaQualityLabel(int64_t indicator) {
  switch (indicator) {
    case 0:
      return "No fix";
    case 1:
      return "Standard GPS fix";
    case 2:
      return "Differential GPS fix";
    case 4:
      return "RTK fixed";
    case 5:
      return "RTK float";
    case 6:
      return "Estimated/dead-reckoning fix";
    case 7:
      return "Manual input";
    case 8:
      return "Simulation";
    default:
      // Null tells setQualityLabel to decide by the GSA dimension and the RMC status instead.
      return nullptr;
  }
}

enum class Sentence { GGA, RMC, GSA, GST };

// The sentences the fix is built from, by the last three letters of the address, with the fewest
// fields (address included) each must carry. Everything else (GSV, VTG, ZDA, proprietary...) is ignored.
struct SentenceRule {
  std::string_view type;
  Sentence sentence;
  // The handlers index the fields without a bounds check, so this must stay above the highest
  // index they read: parseGGA reads up to f[9], hence 10.
  size_t minFields;
  const char* shortError;
};
constexpr std::array<SentenceRule, 4> kSentences{{
    {"GGA", Sentence::GGA, 10, "short GGA sentence"},
    {"RMC", Sentence::RMC, 10, "short RMC sentence"},
    {"GSA", Sentence::GSA, 18, "short GSA sentence"},
    {"GST", Sentence::GST, 9, "short GST sentence"},
}};

// NMEA 4.10 appends a GNSS system id (one hex digit, no decimal point) after the three DOP values of GSA.
bool isGSASystemID(std::string_view field) {
  field = trimView(field);
  // A DOP such as "1.47" is longer than one character, which tells it from an id such as "4".
  return field.size() == 1 && hexDigit(field[0]) >= 0;
}

}  // namespace

std::string rfc3339NanoUTC(std::chrono::system_clock::time_point t) {
  auto since = t.time_since_epoch();
  // floor rounds towards the past, so the fraction left over is not negative even for times before
  // 1970.
  auto secs = std::chrono::floor<std::chrono::seconds>(since);
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count();
  std::string out = fmt::format("{:%Y-%m-%dT%H:%M:%S}", fmt::gmtime(static_cast<std::time_t>(secs.count())));
  if (nanos > 0) {
    // The zero padding keeps the scale: 5 ms is 5000000 ns, padded to "005000000" and cut to
    // ".005". Without it the text would be ".5".
    std::string frac = fmt::format("{:09d}", nanos);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    out += "." + frac;
  }
  return out + "Z";
}

bool gpsChecksumValid(std::string_view line) {
  line = trimView(line);
  if (line.empty() || line.front() != '$') return false;
  size_t star = line.rfind('*');
  if (star == std::string_view::npos) return true;
  // star + 3 is the length that holds both digits; characters after them are not looked at.
  if (line.size() < star + 3) return false;
  int hi = hexDigit(line[star + 1]);
  int lo = hexDigit(line[star + 2]);
  if (hi < 0 || lo < 0) return false;
  unsigned char sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  return sum == static_cast<unsigned char>(hi * 16 + lo);
}

Result<double> nmeaCoordinate(std::string_view value, std::string_view hemisphere, bool isLatitude) {
  value = trimView(value);
  if (value.empty()) return Error{"missing NMEA coordinate"};
  auto raw = readDouble(value);
  if (!raw) return Error{"invalid NMEA coordinate " + quoteText(validUTF8(value))};
  // Degrees are what stands above the last two whole digits: 4807.038 gives 48 degrees and 7.038
  // minutes, and 48 + 7.038 / 60 = 48.1173.
  double degrees = std::floor(*raw / 100);
  double result = degrees + (*raw - 100 * degrees) / 60;
  std::string_view h = trimView(hemisphere);
  if (equalFold(h, "S") || equalFold(h, "W")) result = -result;
  if (isLatitude && (result < -90 || result > 90)) return Error{"latitude out of range"};
  if (!isLatitude && (result < -180 || result > 180)) return Error{"longitude out of range"};
  return result;
}

double nmeaFloat(std::string_view field) { return readDouble(trimView(field)).value_or(0); }

int64_t nmeaInt(std::string_view field) {
  field = trimView(field);
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  // The whole field must be digits: "08" gives 8, while "8.0" stops at the point and gives 0.
  if (field.empty() || ec != std::errc() || end != field.data() + field.size()) return 0;
  return v;
}

Status gpsNMEAParser::setPosition(const Fields& f, size_t latitudeField, const char* source) {
  // Both coordinates are read before anything is stored, so a good latitude is not kept beside a
  // bad longitude.
  auto lat = nmeaCoordinate(f[latitudeField], f[latitudeField + 1], true);
  if (!lat) return lat.status();
  auto lon = nmeaCoordinate(f[latitudeField + 2], f[latitudeField + 3], false);
  if (!lon) return lon.status();
  fix_.valid = true;
  fix_.latitude = *lat;
  fix_.longitude = *lon;
  fix_.grid = latLonToMaidenhead6(*lat, *lon);
  fix_.source = source;
  return {};
}

Status gpsNMEAParser::parseGGA(const Fields& f) {
  // An empty or unreadable indicator reads as 0 and so counts as no fix.
  lastGGAQuality_ = nmeaInt(f[6]);
  if (lastGGAQuality_ == 0) {
    // The coordinates already held stay in place; an active RMC alone is enough to keep them
    // valid.
    fix_.valid = lastRMCActive_;
    return {};
  }
  if (auto st = setPosition(f, 2, "NMEA GGA"); !st) return st;
  fix_.satellites = nmeaInt(f[7]);
  fix_.hdop = nmeaFloat(f[8]);
  fix_.altitudeMeters = nmeaFloat(f[9]);
  return {};
}

Status gpsNMEAParser::parseRMC(const Fields& f) {
  lastRMCActive_ = equalFold(trimView(f[2]), "A");
  if (!lastRMCActive_) {
    // The mirror of the rule in parseGGA: a void RMC leaves the fix valid while the last GGA
    // indicator is above 0.
    fix_.valid = lastGGAQuality_ > 0;
    return {};
  }
  if (auto st = setPosition(f, 3, "NMEA RMC"); !st) return st;
  fix_.speedKnots = nmeaFloat(f[7]);
  fix_.courseDegrees = nmeaFloat(f[8]);
  return {};
}

void gpsNMEAParser::parseGSA(const Fields& f) {
  int64_t type = nmeaInt(f[2]);
  // Anything but 2 or 3 ends as "No fix", an unreadable field included.
  fix_.fixDimension = type == 2 ? "2D" : type == 3 ? "3D" : "No fix";
  // The three DOP values close the sentence, or come just before the system id that NMEA 4.10 adds.
  size_t end = f.size();
  // With 19 fields ending in "1.47,4", end drops to 18 and the DOPs are read from 15, 16 and 17.
  // With 18 fields the last one is VDOP, even if it is a single digit.
  if (end >= 19 && isGSASystemID(f[end - 1])) --end;
  fix_.pdop = nmeaFloat(f[end - 3]);
  fix_.hdop = nmeaFloat(f[end - 2]);
  fix_.vdop = nmeaFloat(f[end - 1]);
}

void gpsNMEAParser::parseGST(const Fields& f) {
  double accuracy = std::hypot(nmeaFloat(f[6]), nmeaFloat(f[7]));
  // Deviations of 5.8 and 5.6 give about 8.06. When both are zero or empty, field 2 is used.
  fix_.accuracyMeters = accuracy != 0 ? accuracy : nmeaFloat(f[2]);
}

void gpsNMEAParser::setQualityLabel() {
  const char* label = ggaQualityLabel(lastGGAQuality_);
  // Indicator 0 has a label in the table but is held back here, because an active RMC can still
  // vouch for the position.
  if (lastGGAQuality_ != 0 && label) {
    fix_.quality = label;
  } else if (lastGGAQuality_ == 0 && !lastRMCActive_) {
    fix_.quality = "No fix";
  } else if (fix_.fixDimension == "3D") {
    fix_.quality = "3D fix";
  } else if (fix_.fixDimension == "2D") {
    fix_.quality = "2D fix";
  } else {
    // Reached without a 2D or 3D solution, for example with indicator 9, or with 0 and an active
    // RMC.
    fix_.quality = lastRMCActive_ ? "Valid GPS fix" : "No fix";
  }
}

Result<bool> gpsNMEAParser::parseLine(std::string_view line, std::chrono::system_clock::time_point received) {
  line = trimView(line);
  if (!gpsChecksumValid(line)) return Error{"invalid NMEA checksum or sentence"};
  std::string_view body = line.substr(1);
  body = body.substr(0, body.find('*'));
  Fields fields;
  size_t pos = 0;
  while (true) {
    size_t comma = body.find(',', pos);
    // Empty fields are kept, so a field's index is its place in the sentence: "A,,B" gives three
    // fields.
    fields.push_back(body.substr(pos, comma == body.npos ? body.npos : comma - pos));
    if (comma == body.npos) break;
    pos = comma + 1;
  }
  if (fields.size() < 2) return Error{"short NMEA sentence"};
  std::string_view address = fields[0];
  // Guards the subtraction below, which would wrap around for an address such as "GP".
  if (address.size() < 3) return false;
  std::string_view type = address.substr(address.size() - 3);
  const SentenceRule* rule = nullptr;
  for (const auto& r : kSentences) {
    if (equalFold(type, r.type)) rule = &r;
  }
  if (!rule) return false;
  if (fields.size() < rule->minFields) return Error{rule->shortError};

  switch (rule->sentence) {
    case Sentence::GGA:
      if (auto st = parseGGA(fields); !st) return Error{st.message()};
      break;
    case Sentence::RMC:
      if (auto st = parseRMC(fields); !st) return Error{st.message()};
      break;
    case Sentence::GSA:
      parseGSA(fields);
      break;
    case Sentence::GST:
      parseGST(fields);
      break;
  }
  // Must follow the handler, since the label depends on the state it has just changed. A handler
  // that failed has already returned, so the times below stay as they were.
  setQualityLabel();
  fix_.receivedTime = received;
  fix_.receivedAt = rfc3339NanoUTC(received);
  // Field 1 of GSA is a mode letter, not a time. An empty time in the other sentences keeps the
  // previous one.
  if (rule->sentence != Sentence::GSA) {
    std::string_view time = trimView(fields[1]);
    if (!time.empty()) fix_.fixTimeUTC = validUTF8(time);
  }
  return true;
}

nlohmann::ordered_json fixToJSON(const gpsFix& fix) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["valid"] = fix.valid;
  auto text = [&](const char* key, const std::string& v) {
    if (!v.empty()) j[key] = v;
  };
  // Zero stands for "not reported" and leaves the key out.
  auto number = [&](const char* key, double v) {
    if (v != 0) j[key] = v;
  };
  number("latitude", fix.latitude);
  number("longitude", fix.longitude);
  text("grid", fix.grid);
  text("quality", fix.quality);
  text("fix_dimension", fix.fixDimension);
  if (fix.satellites != 0) j["satellites"] = fix.satellites;
  number("hdop", fix.hdop);
  number("vdop", fix.vdop);
  number("pdop", fix.pdop);
  number("accuracy_meters", fix.accuracyMeters);
  number("altitude_meters", fix.altitudeMeters);
  number("speed_knots", fix.speedKnots);
  number("course_degrees", fix.courseDegrees);
  text("fix_time_utc", fix.fixTimeUTC);
  text("received_at", fix.receivedAt);
  number("age_seconds", fix.ageSeconds);
  if (fix.stale) j["stale"] = true;
  text("source", fix.source);
  return j;
}

}  // namespace lumivar
