/*
 * Checks the locator and coordinate-pair functions in two ways. Tables of hand-picked cases cover
 * the limits of each format, the poles, longitude wrapping and malformed text. A fixture of
 * browser results is then replayed row by row, which catches arithmetic that is nearly right but
 * differs from the other copy. The two helpers at the end read that fixture.
 */
#include "services/grid.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lumivar {
namespace {

TEST(GridLocator, AcceptsOnlyWholeLocatorsInAnyCase) {
  struct Case {
    const char* text;
    bool valid;
  };
  // "RR99XX99" is the highest valid value at each position, while "SA00" and "FN31PY" go one
  // letter past R and X. The dotless i case is split into two literals because a hex escape would
  // otherwise swallow the digits "31".
  const Case cases[] = {
      {"fn31pr", true},
      {"  FN31pr \t", true},
      {"JO22", true},
      {"RR99XX99", true},
      {"FN31 PR", false},
      {"FN3", false},
      {"FN31P", false},
      {"SA00", false},
      {"FN31PY", false},
      {"FN31PR1", false},
      {"", false},
      {"   ", false},
      {"FN31PR1A", false},
      {"F\xC4\xB1"
       "31",
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(looksLikeGrid(c.text), c.valid) << '"' << c.text << '"';
}

TEST(GridLocator, CentreOfTheArea) {
  struct Case {
    const char* grid;
    double lat, lon;
  };
  // For FN31PR12 the longitude is 5*20 - 180 + 3*2 = -74, plus 15/12 for P, plus 1/120 for the
  // digit 1, plus half a cell (1/240), giving -72.7375.
  const Case cases[] = {
      {"fn31pr", 41.729167, -72.708333},
      {"JO22", 52.5, 5.0},
      {"JJ00", 0.5, 1.0},
      {"FN31PR12", 41.71875, -72.7375},
  };
  for (const auto& c : cases) {
    auto r = maidenheadToLatLon(c.grid);
    ASSERT_TRUE(r) << c.grid;
    // The table holds six decimals, so the tolerance is half a unit of the last one.
    EXPECT_NEAR(r->latitude, c.lat, 5e-7) << c.grid;
    EXPECT_NEAR(r->longitude, c.lon, 5e-7) << c.grid;
  }
  auto bad = maidenheadToLatLon("FN31PY");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.message(), "invalid 4-, 6-, or 8-character Maidenhead grid");
}

TEST(GridLocator, FromCoordinates) {
  struct Case {
    double lat, lon;
    const char* grid;
  };
  // Longitudes 180, 540 and -900 all shift to 0 and land in field A. Latitude 90 is held at
  // 89.999999, which keeps its letters at R and X. For 1e17 the remainder 280 plus 180 wraps to
  // 100, field F.
  const Case cases[] = {
      {41.729167, -72.708333, "FN31PR"},
      {90, 180, "AR09AX"},
      {-90, -180, "AA00AA"},
      {0, 0, "JJ00AA"},
      {51.5, -0.1, "IO91WM"},
      {-33.9, 151.2, "QF56OC"},
      {45, 540, "AN05AA"},
      {45, -900, "AN05AA"},
      {0, 1e17, "FJ00AA"},  // 280 degrees past whole turns, however large
  };
  for (const auto& c : cases) {
    EXPECT_EQ(latLonToMaidenhead(c.lat, c.lon), c.grid) << c.lat << ", " << c.lon;
    EXPECT_EQ(latLonToMaidenhead6(c.lat, c.lon), c.grid) << c.lat << ", " << c.lon;
  }
  EXPECT_EQ(latLonToMaidenhead(NAN, 0), "");
  EXPECT_EQ(latLonToMaidenhead6(0, INFINITY), "");
}

TEST(GridLocator, CoordinatePairs) {
  struct Case {
    const char* text;
    bool ok;
    double lat, lon;
  };
  // "-72.7, 41.7" is accepted as written, since no swap is attempted. "nan 0" fails the range
  // test, "0x10 5" leaves characters after the number, and "1e999 5" overflows a double.
  const Case cases[] = {
      {"41.7, -72.7", true, 41.7, -72.7},
      {"41.7;-72.7", true, 41.7, -72.7},
      {"41.7 -72.7", true, 41.7, -72.7},
      {"41.7,, -72.7", true, 41.7, -72.7},
      {" ,41.7\t-72.7; ", true, 41.7, -72.7},
      {"-72.7, 41.7", true, -72.7, 41.7},
      {"+4.17e1 -7.27E1", true, 41.7, -72.7},
      {"90 180", true, 90, 180},
      {"-90 -180", true, -90, -180},
      {"91, 0", false, 0, 0},
      {"0, 181", false, 0, 0},
      {"1 2 3", false, 0, 0},
      {"41.7", false, 0, 0},
      {"", false, 0, 0},
      {"nan 0", false, 0, 0},
      {"inf 0", false, 0, 0},
      {"41.7N 72.7W", false, 0, 0},
      {"0x10 5", false, 0, 0},
      {"+-5 5", false, 0, 0},
      {"1e999 5", false, 0, 0},
  };
  for (const auto& c : cases) {
    auto r = parseLatLon(c.text);
    ASSERT_EQ(r.has_value(), c.ok) << '"' << c.text << '"';
    if (!r) continue;
    EXPECT_DOUBLE_EQ(r->latitude, c.lat) << c.text;
    EXPECT_DOUBLE_EQ(r->longitude, c.lon) << c.text;
  }
}

// The loop runs one step past the end so that the last field is stored too. Empty fields are kept,
// so column numbers stay fixed, and even an empty line would yield one field, making f[0] valid.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\t') {
      out.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// from_chars leaves v untouched on failure, so unreadable text stays NaN, which equals nothing and
// fails a centre comparison.
double number(const std::string& s) {
  double v = NAN;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// The browser's answers for a few thousand seeded points and texts (tools/grid-fixture.mjs); the host
// must give bit-for-bit the same locators and centres.
TEST(GridLocator, AgreesWithTheBrowserCopy) {
  // Found beside this source file, so the test needs the source tree at the path it was compiled
  // from.
  const auto path = std::filesystem::path(__FILE__).parent_path() / "testdata" / "grid_crosscheck.tsv";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  int points = 0;
  int texts = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = splitTabs(line);
    if (f[0] == "L") {
      ASSERT_EQ(f.size(), 4u) << line;
      EXPECT_EQ(latLonToMaidenhead(number(f[1]), number(f[2])), f[3]) << line;
      EXPECT_EQ(latLonToMaidenhead6(number(f[1]), number(f[2])), f[3]) << line;
      ++points;
    } else if (f[0] == "G") {
      ASSERT_EQ(f.size(), 5u) << line;
      const bool valid = f[2] == "1";
      EXPECT_EQ(looksLikeGrid(f[1]), valid) << line;
      auto r = maidenheadToLatLon(f[1]);
      // Must stop the test on a mismatch, because the lines below dereference r.
      ASSERT_EQ(r.isOk(), valid) << line;
      if (valid) {
        // Exact equality is intended: reordering the floating-point steps in maidenheadToLatLon
        // can change the last bit and fail here.
        EXPECT_EQ(r->latitude, number(f[3])) << line;
        EXPECT_EQ(r->longitude, number(f[4])) << line;
      }
      ++texts;
    }
  }
  // Rows of other kinds are skipped silently, so these minimums stop a truncated or misformatted
  // fixture from passing with few checks.
  EXPECT_GT(points, 1000);
  EXPECT_GT(texts, 1000);
}

}  // namespace
}  // namespace lumivar
