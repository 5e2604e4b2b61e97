/*
 * Pins down how one line of DX cluster text becomes a spot: which lines are accepted, how the
 * fields are cleaned up, which date a bare HHMMZ time gets, and how mode and band follow from
 * comment and frequency. Apart from the JSON test, each test walks a table, so a new case is a new
 * row. The parser takes the current instant as an argument, and utc() builds it, so no expected
 * date depends on the machine's clock.
 */
#include "cluster/spot_parser.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace lumivar {
namespace {

using std::chrono::system_clock;

// Adds the time of day to a day count, with no local time zone involved, because system_clock
// counts from the Unix epoch in UTC.
system_clock::time_point utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
  using namespace std::chrono;
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// Spot lines in the layouts the common node programs send, each read as of 2024-06-12 12:40:30 UTC.
TEST(SpotParser, LinesFromEachNodeFamily) {
  struct Case {
    // Used only to label failures; the parser is not told which kind of node sent the line.
    const char* family;
    const char* line;
    const char* spotter;
    double khz;
    const char* call;
    const char* comment;
    const char* mode;
    // Empty for a frequency outside the known bands. 144300 has no band here and still gets the
    // mode FM.
    const char* band;
    // Empty when nothing follows the time or when the word there is no locator, such as BC.
    const char* grid;
    const char* time;
  };
  // Calls and grids come out in upper case (ea8xyz becomes EA8XYZ) while the comment keeps its
  // case. Runs of blanks inside a comment shrink to one, so "59 in NJ  USB" with two blanks is
  // expected with one. The comma in 14,025.0 is dropped, and the BC after 1715Z appears in neither
  // comment nor grid.
  const Case cases[] = {
      {"DXSpider", "DX de W3LPL:     14025.0  JA1ABC       CW 599                         1234Z FN20", "W3LPL", 14025.0,
       "JA1ABC", "CW 599", "CW", "20", "FN20", "2024-06-12T12:34:00Z"},
      {"DXSpider", "DX de PA3FYM:    50313.0  CT1HZE       FT8 +3dB                       1212Z JO22", "PA3FYM",
       50313.0, "CT1HZE", "FT8 +3dB", "Digital", "6", "JO22", "2024-06-12T12:12:00Z"},
      {"DXSpider", "DX de G4ABC-2:    7150.0  ea8xyz       up 5 listening                 0840Z", "G4ABC-2", 7150.0,
       "EA8XYZ", "up 5 listening", "SSB", "40", "", "2024-06-12T08:40:00Z"},
      {"AR-Cluster", "DX de K2XX:      21295.0  VP8LP        59 in NJ  USB                  1200Z", "K2XX", 21295.0,
       "VP8LP", "59 in NJ USB", "SSB", "15", "", "2024-06-12T12:00:00Z"},
      {"AR-Cluster", "dx de k1ttt:      3525.0  w1aw         cq test                        1239z fn31pr", "K1TTT",
       3525.0, "W1AW", "cq test", "CW", "80", "FN31PR", "2024-06-12T12:39:00Z"},
      {"CC Cluster", "DX de VE7CC:     10103.0  ZL2XYZ       tnx qso                        1715Z BC", "VE7CC", 10103.0,
       "ZL2XYZ", "tnx qso", "CW", "30", "", "2024-06-12T17:15:00Z"},
      {"CC Cluster", "DX de W1NT-6:   14,025.0  K3ZJ         nice sigs                      1159Z", "W1NT-6", 14025.0,
       "K3ZJ", "nice sigs", "CW", "20", "", "2024-06-12T11:59:00Z"},
      {"RBN", "DX de DK8NE-#:   14025.3  OH6LI        CW    18 dB  26 WPM  CQ      1123Z", "DK8NE-#", 14025.3, "OH6LI",
       "CW 18 dB 26 WPM CQ", "CW", "20", "", "2024-06-12T11:23:00Z"},
      {"RBN", "DX de KM3T-#:    14074.0  K1ABC        FT8   -12 dB  from FN42      1234Z", "KM3T-#", 14074.0, "K1ABC",
       "FT8 -12 dB from FN42", "Digital", "20", "", "2024-06-12T12:34:00Z"},
      {"RBN", "DX de W3OA-#:    14080.0  AA1K         RTTY  21 dB  45 BPS  CQ      1202Z", "W3OA-#", 14080.0, "AA1K",
       "RTTY 21 dB 45 BPS CQ", "Digital", "20", "", "2024-06-12T12:02:00Z"},
      // No time word: the spot is dated now, and a last word that is a locator is the grid.
      {"no time", "DX de N0CALL:  28074.0 ZS6ABC FT8 KG33xx", "N0CALL", 28074.0, "ZS6ABC", "FT8", "Digital", "10",
       "KG33XX", "2024-06-12T12:40:30Z"},
      {"no time", "DX de N0CALL:  144300 K1ABC", "N0CALL", 144300, "K1ABC", "", "FM", "", "", "2024-06-12T12:40:30Z"},
      // Only the word right after the time is tried as a grid; the last HHMMZ word is the time.
      {"grid before time", "DX de N0CALL: 1840 K1ABC JN58 1000Z 1230Z", "N0CALL", 1840, "K1ABC", "JN58 1000Z", "SSB",
       "160", "", "2024-06-12T12:30:00Z"},
  };
  // The 30 seconds are deliberate test data: a spot dated from this instant ends in :30, while one
  // dated from its own time word ends in :00.
  const auto now = utc(2024, 6, 12, 12, 40, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.family) + ": " + c.line);
    auto spot = parseDXClusterLine(c.line, now);
    // The fatal form is needed because the checks below dereference the optional. It leaves the
    // whole test, so rows after a refused line are not tried.
    ASSERT_TRUE(spot.has_value());
    EXPECT_EQ(spot->spotter, c.spotter);
    EXPECT_DOUBLE_EQ(spot->frequencyKHz, c.khz);
    EXPECT_EQ(spot->dxCall, c.call);
    EXPECT_EQ(spot->comment, c.comment);
    EXPECT_EQ(spot->mode, c.mode);
    EXPECT_EQ(spot->band, c.band);
    EXPECT_EQ(spot->grid, c.grid);
    EXPECT_EQ(spot->spotTime, c.time);
    // The raw text must survive unchanged, even where the comment lost blanks or the call changed
    // case.
    EXPECT_EQ(spot->line, c.line);
  }
}

TEST(SpotParser, EventDataCarriesTheLineAsReceived) {
  // The leading blanks and the closing tab must not stop the line from parsing, and must still be
  // there in the stored text.
  const std::string line = "  DX de W3LPL: 14074.0 JA1ABC FT8 -12 dB 1234Z PM95\t";
  auto spot = parseDXClusterLine(line, utc(2024, 6, 12, 12, 40));
  ASSERT_TRUE(spot.has_value());
  // Compares whole objects, so a missing or additional member fails while member order does not
  // matter. Inside the raw literal \t is two characters, which the JSON parser turns into the tab
  // that the C++ string above holds.
  EXPECT_EQ(spotToJSON(*spot), nlohmann::json::parse(R"({
    "spotter": "W3LPL", "frequency_khz": 14074.0, "dx_call": "JA1ABC", "comment": "FT8 -12 dB",
    "mode": "Digital", "band": "20", "grid": "PM95", "spot_time": "2024-06-12T12:34:00Z",
    "line": "  DX de W3LPL: 14074.0 JA1ABC FT8 -12 dB 1234Z PM95\t"})"));
}

TEST(SpotParser, OtherLinesStayConsoleLines) {
  // Several rows contain " de ", a frequency or an HHMMZ word, so none of these alone may turn a
  // line into a spot. The last row shows that a line break between frequency and call is refused.
  const char* lines[] = {
      "WWV de VE7CC <18>:   SFI=150, A=8, K=2, No Storms -> No Storms",
      "To ALL de G4ABC: hello all",
      "K1ABC de GB7MBC 12-Jun-2024 1200Z dxspider >",
      "  14025.0  JA1ABC      12-Jun-2024 1200Z  CW                     <W3LPL>",  // a sh/dx reply
      "login: ",
      "",
      "DX de W3LPL:",
      "DX de W3LPL:    14025.0",       // one word after the colon
      "DX de W3LPL: abc JA1ABC",       // frequency that does not read
      "DX de W3LPL: 0 JA1ABC",         // not above zero
      "DX de W3LPL: -14025 JA1ABC",    // negative
      "DX de W3LPL: inf JA1ABC",       // infinite
      "DX de W3LPL: nan JA1ABC",       // not a number
      "DX de W3LPL: 1e999 JA1ABC",     // out of range
      "DX de W3LPL: 14025.0x JA1ABC",  // trailing junk
      "DXde W3LPL: 14025.0 JA1ABC",
      "DX de: 14025.0 JA1ABC",
      "DX de W3LPL 14025.0 JA1ABC",  // no colon
      "DX de W3LPL: 14025.0\nJA1ABC",
  };
  // A non-fatal check, so one wrongly accepted line does not hide the others.
  for (const char* line : lines) {
    EXPECT_FALSE(parseDXClusterLine(line, utc(2024, 6, 12, 12, 0)).has_value()) << line;
  }
}

TEST(SpotParser, DatesTheSpotWithin12HoursOfNow) {
  struct Case {
    const char* word;
    system_clock::time_point now;
    const char* want;
  };
  // The time is first put on the current day, then moved by one day if that lands more than 12
  // hours away. 2350Z read at 00:10 on the 13th would be 23 h 40 min ahead, so it goes back to the
  // 12th. 2930Z means 05:30 on the 13th: from 03:00 on the 12th that is 26 h 30 min ahead and
  // drops back a day, from 20:00 it is 9 h 30 min ahead and stays.
  const Case cases[] = {
      {"2350Z", utc(2024, 6, 13, 0, 10), "2024-06-12T23:50:00Z"},   // yesterday
      {"0005Z", utc(2024, 6, 12, 23, 55), "2024-06-13T00:05:00Z"},  // tomorrow
      {"0000Z", utc(2024, 6, 12, 12, 0), "2024-06-12T00:00:00Z"},   // exactly 12 hours stays
      {"0000Z", utc(2024, 6, 12, 12, 0, 1), "2024-06-13T00:00:00Z"},
      {"2930Z", utc(2024, 6, 12, 3, 0), "2024-06-12T05:30:00Z"},  // hours past 23 run into the next day first
      {"2930Z", utc(2024, 6, 12, 20, 0), "2024-06-13T05:30:00Z"},
      {"0101Z", utc(2024, 12, 31, 23, 59), "2025-01-01T01:01:00Z"},
      {"2359Z", utc(2024, 3, 1, 0, 1), "2024-02-29T23:59:00Z"},
  };
  for (const auto& c : cases) {
    // The time word comes straight after the call, so the rows differ in nothing but that word and
    // the current instant.
    auto spot = parseDXClusterLine(std::string("DX de W3LPL: 14025.0 JA1ABC ") + c.word, c.now);
    ASSERT_TRUE(spot.has_value()) << c.word;
    EXPECT_EQ(spot->spotTime, c.want) << c.word;
  }
}

TEST(SpotParser, ModeFromCommentThenFrequency) {
  struct Case {
    const char* comment;
    double khz;
    const char* mode;
  };
  // Rows with an empty comment, or one like "nice" that names no mode, are decided by frequency.
  // The upper limits are exclusive: 14069.9 is still CW and 14070 already SSB, 29999.9 is SSB and
  // 30000 FM.
  const Case cases[] = {
      {"", 7030, "CW"},
      {"", 7150, "SSB"},
      {"FT8", 50313, "Digital"},
      {"", 144300, "FM"},
      {"rtty cw", 14080, "Digital"},  // digital words come first
      {"js8call", 7078, "Digital"},
      {"vara hf", 14105, "Digital"},
      {"cw", 14200, "CW"},
      {"TEAM contest", 14250, "AM"},  // substring test, as nodes' comments are free text
      {"lsb", 3700, "SSB"},
      {"nice", 14069.9, "CW"},
      {"nice", 14070, "SSB"},
      {"", 1800, "CW"},
      {"", 1840, "SSB"},
      {"", 29999.9, "SSB"},
      {"", 30000, "FM"},
  };
  for (const auto& c : cases) EXPECT_EQ(inferDXMode(c.comment, c.khz), c.mode) << c.comment << " " << c.khz;
}

TEST(SpotParser, BandEdgesAreInclusive) {
  // Pairs such as 5410 and 5410.1 sit on an edge and just past it, so a strict comparison in place
  // of an inclusive one would show. Frequencies in no band, 0 among them, give an empty text.
  const std::pair<double, const char*> cases[] = {
      {1799.9, ""},  {1800, "160"}, {2000, "160"}, {3500, "80"},  {4000, "80"},  {5330, "60"},
      {5410, "60"},  {5410.1, ""},  {7300, "40"},  {10150, "30"}, {14350, "20"}, {18068, "17"},
      {18168, "17"}, {21450, "15"}, {24890, "12"}, {24990, "12"}, {28000, "10"}, {29700, "10"},
      {29700.1, ""}, {50000, "6"},  {54000, "6"},  {0, ""},       {144300, ""},
  };
  for (const auto& [khz, band] : cases) EXPECT_EQ(bandForFrequencyKHz(khz), band) << khz;
}

}  // namespace
}  // namespace lumivar
