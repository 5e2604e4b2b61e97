// The NMEA parser against sentences in the form receivers send them: checksums, coordinates, the four
// sentences that build the fix, the quality label rules, and what an error leaves behind.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gps/nmea_parser.hpp"

namespace lumivar {
namespace {

using std::chrono::system_clock;

// A sentence with its checksum, for the cases written here rather than copied from a receiver.
std::string nmea(const std::string& body) {
  unsigned char sum = 0;
  // The sum covers the body alone, without "$" and "*", just as gpsChecksumValid counts it.
  for (unsigned char c : body) sum ^= c;
  // Two digits are needed even for a small sum: 7 must be written as "07", since the parser
  // refuses a single digit.
  return fmt::format("${}*{:02X}", body, sum);
}

// These seconds are 2024-05-01T18:04:09 UTC. The extra 250 ms make the fraction show up in
// receivedAt, as ".25".
const system_clock::time_point kReceived =
    system_clock::time_point(std::chrono::seconds(1714586649)) + std::chrono::milliseconds(250);

TEST(NMEAChecksum, AcceptsOnlyWellFormedSentences) {
  struct Case {
    std::string line;
    bool valid;
  };
  // The refused lines differ from the good first one in a single point each: a sum off by one, a
  // missing second digit, a letter that is not hexadecimal, no "$". The last two are not sentences
  // at all.
  const std::vector<Case> cases = {
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", true},
      {"  $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n", true},
      {"$GNGSA,A,3,80,71,73,79,69,,,,,,,,1.83,1.09,1.47,4*0f", true},                     // lower-case digits
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6AXYZ", true},  // tail ignored
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", true},           // no checksum at all
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48", false},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4", false},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*G7", false},
      {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", false},
      {"", false},
      {"\xb5\x62\x01\x07\x5c\x00", false},  // a UBX frame
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the printed line
  // tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(gpsChecksumValid(c.line), c.valid) << c.line;
}

TEST(NMEACoordinate, ReadsDegreesAndMinutesWithHemisphere) {
  struct Case {
    std::string value, hemisphere;
    bool latitude;
    // Without a value the case must fail, with the message in error.
    std::optional<double> degrees;
    std::string error;
  };
  // The expected degrees follow from minutes / 60: 3356.4500 south is -(33 + 56.45 / 60) =
  // -33.940833, and 15112.3000 west is -(151 + 12.3 / 60) = -151.205. 9100.000 is 91 degrees, just
  // past the latitude limit.
  const std::vector<Case> cases = {
      {"4807.038", "N", true, 48.1173, ""},
      {"01131.000", "E", false, 11.516667, ""},
      {" 3356.4500 ", " s ", true, -33.940833, ""},
      {"15112.3000", "w", false, -151.205, ""},
      {"0000.0000", "N", true, 0.0, ""},
      {"", "N", true, std::nullopt, "missing NMEA coordinate"},
      {"9100.000", "N", true, std::nullopt, "latitude out of range"},
      {"18100.000", "E", false, std::nullopt, "longitude out of range"},
      {"48O7.038", "N", true, std::nullopt, "invalid NMEA coordinate \"48O7.038\""},
      // Not-a-number must not slip past the range checks as a position.
      {"nan", "N", true, std::nullopt, "invalid NMEA coordinate \"nan\""},
      {"inf", "E", false, std::nullopt, "invalid NMEA coordinate \"inf\""},
  };
  for (const auto& c : cases) {
    auto got = nmeaCoordinate(c.value, c.hemisphere, c.latitude);
    if (c.degrees) {
      // ASSERT, because the next line reads the value and there is none after an error.
      ASSERT_TRUE(got) << c.value << ": " << got.message();
      // The table is rounded to six decimals, so a correct result may differ by up to half a unit
      // of the last one.
      EXPECT_NEAR(*got, *c.degrees, 5e-7) << c.value;
    } else {
      EXPECT_EQ(got.message(), c.error) << c.value;
    }
  }
  EXPECT_EQ(nmeaFloat(" 2.5 "), 2.5);
  EXPECT_EQ(nmeaFloat("x"), 0);
  EXPECT_EQ(nmeaFloat("nan"), 0);
  // A leading zero does not mean octal here, and a decimal point makes the field no integer.
  EXPECT_EQ(nmeaInt("08"), 8);
  EXPECT_EQ(nmeaInt("8.0"), 0);
}

// What a sequence of lines leaves behind: the result of the last line and the fix.
struct Run {
  // Starts as a value rather than an error, so a run without lines counts as "ignored".
  Result<bool> last = false;
  gpsFix fix;
};

// Each call has a parser of its own, so no state passes from one case to the next. Only the result
// of the last line is kept: an error in an earlier line shows up only through the fix.
Run feed(const std::vector<std::string>& lines) {
  gpsNMEAParser p;
  Run run;
  for (const auto& line : lines) run.last = p.parseLine(line, kReceived);
  run.fix = p.fix();
  return run;
}

// kGGA and kRMC carry the same position and time, so after both it is the source, speed and course
// that tell which was read last.
const std::string kGGA = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const std::string kRMC = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
// 18 fields, the form without a system id, so the DOPs are the last three.
const std::string kGSA = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39";

TEST(NMEAParser, GGAGivesPositionQualityAndTime) {
  // The first two letters name the satellite system; the parser looks at the last three, so each
  // talker must give the same fix.
  for (const char* talker : {"GP", "GN", "GL"}) {
    auto run = feed({nmea(std::string(talker) + "GGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")});
    // The first test rules out an error, the second that the sentence was ignored.
    ASSERT_TRUE(run.last && *run.last) << talker;
    EXPECT_TRUE(run.fix.valid);
    // 48.1173 is exact for this input, hence the tight tolerance; the longitude below is a rounded
    // value and needs a wider one.
    EXPECT_NEAR(run.fix.latitude, 48.1173, 1e-9);
    EXPECT_NEAR(run.fix.longitude, 11.516667, 5e-7);
    EXPECT_EQ(run.fix.grid, "JN58SC");
    EXPECT_EQ(run.fix.quality, "Standard GPS fix");
    EXPECT_EQ(run.fix.satellites, 8);
    EXPECT_EQ(run.fix.hdop, 0.9);
    EXPECT_EQ(run.fix.altitudeMeters, 545.4);
    EXPECT_EQ(run.fix.fixTimeUTC, "123519");
    EXPECT_EQ(run.fix.source, "NMEA GGA");
    EXPECT_EQ(run.fix.receivedAt, "2024-05-01T18:04:09.25Z");
  }
}

TEST(NMEAParser, FullEpochFillsEveryMember) {
  // The order matters: RMC after GGA sets the source, GSA after GGA replaces the HDOP, and GST
  // brings the last time. GSV comes at the end to show that an ignored sentence keeps all of it.
  auto run = feed({kGGA, kRMC, kGSA, "$GPGST,123519.00,3.2,6.6,4.7,47.3,5.8,5.6,22.0*56",
                   "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74"});
  ASSERT_TRUE(run.last);
  EXPECT_FALSE(*run.last);  // GSV is not one of ours
  const gpsFix& f = run.fix;
  EXPECT_EQ(f.source, "NMEA RMC");
  EXPECT_EQ(f.speedKnots, 22.4);
  EXPECT_EQ(f.courseDegrees, 84.4);
  EXPECT_EQ(f.fixDimension, "3D");
  EXPECT_EQ(f.pdop, 2.5);
  EXPECT_EQ(f.hdop, 1.3);  // the GSA's value replaces the GGA's
  EXPECT_EQ(f.vdop, 2.1);
  // The deviations are fields 6 and 7 of the GST line; the 3.2 in field 2 must not be used while
  // they are not zero.
  EXPECT_NEAR(f.accuracyMeters, std::hypot(5.8, 5.6), 1e-12);
  EXPECT_EQ(f.fixTimeUTC, "123519.00");
  auto j = fixToJSON(f);
  EXPECT_EQ(j.value("grid", ""), "JN58SC");
  // The parser sets neither the stale mark nor the age, and fixToJSON leaves out false and zero.
  EXPECT_FALSE(j.contains("stale"));
  EXPECT_FALSE(j.contains("age_seconds"));
}

TEST(NMEAParser, QualityLabelFollowsIndicatorDimensionAndStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool valid;
    std::string quality;
  };
  // Status V with empty coordinates: they must not be read, or the line would fail with "missing
  // NMEA coordinate".
  const std::string rmcVoid = nmea("GPRMC,123520,V,,,,,,,230394,,,N");
  // Indicator 0 returns before the empty coordinates are looked at, so this is no error.
  const std::string ggaNoFix = "$GPGGA,,,,,,0,00,99.99,,,,,,*48";
  // Two examples of the path through setQualityLabel: with kRMC, kGSA and indicator 0, the active
  // RMC rules out "No fix" and the dimension gives "3D fix". With kRMC and indicator 9 there is no
  // label and no GSA, which leaves "Valid GPS fix".
  const std::vector<Case> cases = {
      {"receiver still searching (empty fields)", {ggaNoFix}, false, "No fix"},
      {"GGA quality 0 after an active RMC, 3D", {kRMC, kGSA, ggaNoFix}, true, "3D fix"},
      {"GGA quality 0 after an active RMC", {kRMC, ggaNoFix}, true, "Valid GPS fix"},
      {"2D solution", {kRMC, nmea("GPGSA,A,2,04,05,,09,,,,,,,,,3.5,2.3,2.6"), ggaNoFix}, true, "2D fix"},
      {"RMC void after differential GGA",
       {nmea("GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,,"), rmcVoid},
       true,
       "Differential GPS fix"},
      {"RMC void after no fix", {ggaNoFix, rmcVoid}, false, "No fix"},
      {"PPS indicator has no label: dimension decides",
       {kGSA, nmea("GPGGA,123519,4807.038,N,01131.000,E,3,08,0.9,545.4,M,46.9,M,,")},
       true,
       "3D fix"},
      {"RTK fixed", {nmea("GNGGA,123519,4807.038,N,01131.000,E,4,12,0.5,545.4,M,46.9,M,1.0,0031")}, true, "RTK fixed"},
      {"indicator above 8 with active RMC",
       {kRMC, nmea("GPGGA,123519,4807.038,N,01131.000,E,9,08,0.9,,M,,M,,")},
       true,
       "Valid GPS fix"},
  };
  for (const auto& c : cases) {
    auto run = feed(c.lines);
    ASSERT_TRUE(run.last) << c.name << ": " << run.last.message();
    EXPECT_EQ(run.fix.valid, c.valid) << c.name;
    EXPECT_EQ(run.fix.quality, c.quality) << c.name;
  }
}

TEST(NMEAParser, GSAWithAndWithoutSystemID) {
  struct Case {
    std::string line;
    double pdop, hdop, vdop;
  };
  // The second and third lines have 19 fields, the last being the system id. The third also fills
  // all twelve satellite places, so its DOPs are found by counting from the end and not by looking
  // for gaps.
  const std::vector<Case> cases = {
      {kGSA, 2.5, 1.3, 2.1},
      {"$GNGSA,A,3,80,71,73,79,69,,,,,,,,1.83,1.09,1.47,4*0F", 1.83, 1.09, 1.47},  // NMEA 4.10
      {nmea("GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,1.2,0.8,0.9,1"), 1.2, 0.8, 0.9},
  };
  for (const auto& c : cases) {
    gpsNMEAParser p;
    // The GGA comes first to put an HDOP of 0.9 and a time into the fix: the HDOP must then be
    // replaced and the time kept.
    p.parseLine(kGGA, kReceived);
    auto r = p.parseLine(c.line, kReceived);
    ASSERT_TRUE(r && *r) << c.line;
    EXPECT_EQ(p.fix().pdop, c.pdop) << c.line;
    EXPECT_EQ(p.fix().hdop, c.hdop) << c.line;
    EXPECT_EQ(p.fix().vdop, c.vdop) << c.line;
    EXPECT_EQ(p.fix().fixTimeUTC, "123519") << "GSA carries no time";
  }
  // Mode 1 means no solution. It changes the dimension, while the time of the GGA stays.
  auto noFix = feed({kGGA, nmea("GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99")});
  EXPECT_EQ(noFix.fix.fixDimension, "No fix");
  EXPECT_EQ(noFix.fix.fixTimeUTC, "123519");
}

TEST(NMEAParser, GSTFallsBackToRMSWhenDeviationsAreZero) {
  // Fields 6 and 7 are both 0.0, so their hypot is 0 and the 3.5 of field 2 is taken.
  EXPECT_EQ(feed({"$GPGST,024603.00,3.5,,,,0.0,0.0,*52"}).fix.accuracyMeters, 3.5);
  EXPECT_EQ(feed({"$GPGST,024603.00,3.5,,,,0.0,0.0,*52"}).fix.fixTimeUTC, "024603.00");
}

TEST(NMEAParser, ErrorsLeaveTheFixAsItWas) {
  struct Case {
    std::string line;
    std::string error;
  };
  // The lines fail at different steps: the checksum before anything is split, then the field
  // counts, then the coordinates. "GPGGA" alone is a single field and is refused before its type
  // is looked up.
  const std::vector<Case> cases = {
      {"$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00", "invalid NMEA checksum or sentence"},
      {nmea("GPGGA,123520,,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), "missing NMEA coordinate"},
      {nmea("GPGGA,123520,4807.038,N,,E,1,08,0.9,545.4,M,46.9,M,,"), "missing NMEA coordinate"},
      {nmea("GPRMC,123520,A,9107.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), "latitude out of range"},
      {nmea("GPGGA,123520,4807.038,N,01131.000,E,1"), "short GGA sentence"},
      {nmea("GNRMC,123520,A,4807.038,N"), "short RMC sentence"},
      {nmea("GPGSA,A,3,04,05"), "short GSA sentence"},
      {nmea("GPGST,123520,3.5"), "short GST sentence"},
      {nmea("GPGGA"), "short NMEA sentence"},
      {"not a sentence", "invalid NMEA checksum or sentence"},
  };
  for (const auto& c : cases) {
    gpsNMEAParser p;
    ASSERT_TRUE(p.parseLine(kGGA, kReceived));
    // A copy is needed: fix() returns a reference to the running fix, which would otherwise be
    // compared with itself.
    const gpsFix before = p.fix();
    // Received one second later, so a time stored in spite of the error would differ from the one
    // before.
    auto r = p.parseLine(c.line, kReceived + std::chrono::seconds(1));
    EXPECT_EQ(r.message(), c.error) << c.line;
    EXPECT_EQ(p.fix().latitude, before.latitude) << c.line;
    EXPECT_EQ(p.fix().longitude, before.longitude) << c.line;
    EXPECT_EQ(p.fix().fixTimeUTC, before.fixTimeUTC) << c.line;
    EXPECT_EQ(p.fix().receivedAt, before.receivedAt) << c.line;
  }
}

TEST(NMEAParser, OtherSentencesChangeNothing) {
  // "PUBX" ends in three letters that match no rule, and "GP" is too short to have a type; neither
  // may be reported as an error.
  const std::vector<std::string> lines = {"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74",
                                          nmea("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"),
                                          nmea("PUBX,00,081350.00,4717.113210,N"), nmea("GP,1")};
  for (const auto& line : lines) {
    gpsNMEAParser p;
    ASSERT_TRUE(p.parseLine(kGGA, kReceived));
    auto r = p.parseLine(line, kReceived + std::chrono::seconds(5));
    ASSERT_TRUE(r) << line;
    // False means the sentence was well formed but not used, which is different from an error.
    EXPECT_FALSE(*r) << line;
    EXPECT_EQ(p.fix().receivedAt, "2024-05-01T18:04:09.25Z") << line;
  }
}

// Whole receiver sessions (the files the gpsd comparison also replays): the last epoch decides the fix.
TEST(NMEAParser, ReceiverSessionsEndOnTheirLastEpoch) {
  struct Case {
    // Read from the testdata directory next to this source file.
    const char* file;
    double latitude, longitude;
    std::string grid, quality, dimension, time;
    double hdop, accuracy;
  };
  // The second session lies south and west, so both of its coordinates must come out negative.
  const std::vector<Case> cases = {
      {"nmea-gp-standard-fix.txt", 48.11734, 11.516587, "JN58SC", "Standard GPS fix", "3D", "180413.00", 0.78,
       std::hypot(1.6, 1.3)},
      {"nmea-gn-dgps-southwest.txt", -34.60366, -58.38168, "GF05TJ", "Differential GPS fix", "3D", "000001.00", 0.78,
       std::hypot(1.6, 1.3)},
  };
  for (const auto& c : cases) {
    // __FILE__ is the path given to the compiler, so the source tree must still be reachable there
    // when the test runs.
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "testdata" / c.file);
    ASSERT_TRUE(in) << c.file;
    gpsNMEAParser p;
    std::string line;
    int errors = 0;
    while (std::getline(in, line)) {
      // Blank lines and "#" remarks are not sentences; the parser would refuse them and they would
      // be counted as errors.
      if (line.empty() || line[0] == '#') continue;
      // This tests for an error only. An ignored sentence returns a value, false, and is not
      // counted.
      if (!p.parseLine(line, kReceived)) ++errors;
    }
    EXPECT_EQ(errors, 0) << c.file;
    const gpsFix& f = p.fix();
    EXPECT_TRUE(f.valid) << c.file;
    EXPECT_NEAR(f.latitude, c.latitude, 1e-6) << c.file;
    EXPECT_NEAR(f.longitude, c.longitude, 1e-6) << c.file;
    EXPECT_EQ(f.grid, c.grid) << c.file;
    EXPECT_EQ(f.quality, c.quality) << c.file;
    EXPECT_EQ(f.fixDimension, c.dimension) << c.file;
    EXPECT_EQ(f.fixTimeUTC, c.time) << c.file;
    EXPECT_EQ(f.hdop, c.hdop) << c.file;
    // The deviations 1.6 and 1.3 give about 2.06 metres.
    EXPECT_NEAR(f.accuracyMeters, c.accuracy, 1e-12) << c.file;
  }
}

}  // namespace
}  // namespace lumivar
