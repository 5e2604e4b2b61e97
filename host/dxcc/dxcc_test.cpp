/*
 * Checks the country file parser, the callsign lookup and the DXCC request handlers, first on a
 * small text held here and then on the installed country file when there is one. small() parses
 * that text anew for each test that needs it, and expectCases() runs a table of calls through
 * lookupDxcc. The endpoint tests build requests by hand and call the handlers directly, so no
 * server runs. The expected zones, places and skip count follow from kSmallFile, so a change to
 * that text has to be carried into the tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dxcc/cty_file.hpp"
#include "dxcc/dxcc_endpoints.hpp"
#include "dxcc/dxcc_lookup.hpp"
#include "server/http_message.hpp"

namespace lumivar {
namespace {

// Three entities in the file's own layout: overrides on prefixes and exact calls, a WAE-only entity, a
// record broken in its header and an alias entry broken in its overrides.
constexpr const char* kSmallFile =
    "Canada:                   05:  09:  NA:   44.35:    78.75:     5.0:  VE:\n"
    "    VE,VA,VE2[4],VE3(4)[4],=VE2EM/M,=VE1REC/LH<45.10/64.00>,VY1(1)[2]{NA}~8.0~,VX(99),VY0[bad;\n"
    "Broken record:            xx:  09:  NA:   44.35:    78.75:     5.0:  ZZ:\n"
    "    ZZ;\n"
    "Sicily:                   15:  28:  EU:   37.50:   -14.00:    -1.0:  *IT9:\n"
    "    IT9,IW9,VE3;\n"
    "Mauritius:                39:  53:  AF:  -20.35:   -57.50:    -4.0:  3B8:\n"
    "    3B8,=3B8/VE3ABC{OC}(38);\n";

// Uses EXPECT because ASSERT can only return from a void function. After a failed parse the caller
// gets an empty table and its own checks fail too.
CountryFile small() {
  auto parsed = parseCountryFile(kSmallFile);
  EXPECT_TRUE(parsed.isOk()) << parsed.message();
  return parsed ? std::move(*parsed) : CountryFile{};
}

// The skip count also shows that a repeated prefix is not a skip: Sicily lists VE3 again after
// Canada, yet the count stays at the three unreadable items.
TEST(CountryFile, ReadsEntitiesOverridesAndSkipsWhatItCannotRead) {
  CountryFile f = small();
  // An assertion, since the next lines index entities[1] and must not run on a shorter list.
  ASSERT_EQ(f.entities.size(), 3u);  // the broken header is left out
  EXPECT_EQ(f.entities[1].name, "Sicily");
  // The header reads "*IT9": the star becomes the waeOnly flag and is not part of the prefix.
  EXPECT_EQ(f.entities[1].prefix, "IT9");
  EXPECT_TRUE(f.entities[1].waeOnly);
  // "VX(99)" (a CQ zone past 40) and the unterminated "VY0[bad" are dropped; the broken record counts once.
  EXPECT_EQ(f.skipped, 3u);
  EXPECT_FALSE(f.prefixes.contains("VX"));

  // at() throws for a missing key, which gtest reports as a failure of this test. VE has no
  // overrides, so it carries the header's values.
  const DxccPlace& ve = f.prefixes.at("VE");
  EXPECT_EQ(ve.cqZone, 5);
  EXPECT_EQ(ve.ituZone, 9);
  EXPECT_DOUBLE_EQ(ve.longitude, -78.75);  // the file counts west positive
  // In "VY1(1)[2]{NA}~8.0~" round brackets replace the CQ zone, square ones the ITU zone, and the
  // value between tildes the UTC offset, with its sign kept.
  const DxccPlace& vy1 = f.prefixes.at("VY1");
  EXPECT_EQ(vy1.cqZone, 1);
  EXPECT_EQ(vy1.ituZone, 2);
  EXPECT_DOUBLE_EQ(vy1.utcOffset, 8.0);
  // "<45.10/64.00>" gives latitude, then longitude, and the override's longitude changes sign just
  // as the header's does.
  const DxccPlace& lh = f.exactCalls.at("VE1REC/LH");
  EXPECT_DOUBLE_EQ(lh.latitude, 45.10);
  EXPECT_DOUBLE_EQ(lh.longitude, -64.00);
  // Keys of exact calls lack the leading "=". The {OC} here replaces AF from the header of
  // Mauritius.
  EXPECT_EQ(f.exactCalls.at("3B8/VE3ABC").continent, "OC");
  // The first entity to claim a prefix keeps it.
  EXPECT_EQ(f.prefixes.at("VE3").entity, 0u);
}

// The last text has all eight header fields but no closing semicolon, so even a complete header
// alone does not count as an entity.
TEST(CountryFile, TextWithoutAnyEntityIsAnError) {
  for (const char* text : {"", ";;;", "no colons here;\n", "A: 1: 2: EU: 1: 2: 3: P:"}) {
    EXPECT_FALSE(parseCountryFile(text).isOk()) << text;
  }
}

// For a row without an entity the last two members are not read, so such rows hold nullptr and 0.
struct Case {
  const char* call;
  const char* entity;  // nullptr: no entity
  const char* continent;
  int cq;
};

// The assertion inside returns from this helper only: the rest of the table is left out, while the
// calling test goes on.
void expectCases(const CountryFile& f, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    auto m = lookupDxcc(f, c.call);
    if (!c.entity) {
      EXPECT_FALSE(m.has_value()) << c.call << " gave " << (m ? m->entity->name : "");
      // Must skip the rest: comparing a std::string with the row's null continent would be
      // undefined behaviour.
      continue;
    }
    ASSERT_TRUE(m.has_value()) << c.call;
    EXPECT_EQ(m->entity->name, c.entity) << c.call;
    EXPECT_EQ(m->place.continent, c.continent) << c.call;
    EXPECT_EQ(m->place.cqZone, c.cq) << c.call;
  }
}

// The temporary table lives until expectCases returns, so results may point into it. Lower-case
// "ve1abc" falls to VE with zone 5, while VE3ABC takes the longer VE3 with zone 4.
TEST(DxccLookup, PrefixesExactCallsAndPortableFormsOnASmallFile) {
  expectCases(small(), {
                           {"ve1abc", "Canada", "NA", 5},
                           {"VE3ABC", "Canada", "NA", 4},          // zone override on the longer prefix
                           {"VE2EM/M", "Canada", "NA", 5},         // an exact call that carries its suffix
                           {"3B8/VE3ABC", "Mauritius", "OC", 38},  // exact call overrides win over the prefix
                           {"3B8/VE3XYZ", "Mauritius", "AF", 39},  // no exact entry: the shorter part
                           {"VE3XYZ/3B8", "Mauritius", "AF", 39},
                           {"IT9ABC/P", "Sicily", "EU", 15},
                           {"ZZ1ABC", nullptr, nullptr, 0},  // its record was broken
                       });
}

// The installed country file, as the program reads it at start-up.
const CountryFile* installed() {
  // Loaded once per process on the first call. The static shared_ptr keeps the table alive, so the
  // raw pointer handed out stays valid between tests.
  static const std::shared_ptr<const CountryFile> file = std::filesystem::exists("/usr/share/hamradio-files/cty.dat")
                                                             ? loadCountryFile("/usr/share/hamradio-files/cty.dat")
                                                             : nullptr;
  return file.get();
}

// Expected values come from the installed data, so another edition of it may need other rows. /P,
// /QRP and /m leave the entity alone, whereas /MM and /AM remove it. A lone digit moves the call
// area: K1ABC/6 gets zone 3 like W6XYZ, and UA3ABC/9 even changes entity.
TEST(DxccLookup, CallsOfTheInstalledCountryFile) {
  const CountryFile* f = installed();
  // The skip returns from the test, so the null pointer is not dereferenced below.
  if (!f) GTEST_SKIP() << "hamradio-files is not installed";
  expectCases(*f, {
                      {"K1ABC", "United States of America", "NA", 5},
                      {"W6XYZ", "United States of America", "NA", 3},    // prefix zone override
                      {"K1ABC/6", "United States of America", "NA", 3},  // the call area moves with /6
                      {"KC4USB", "Antarctica", "SA", 12},                // exact call with its own zone
                      {"VK2DEF", "Australia", "OC", 30},
                      {"VK6ABC", "Australia", "OC", 29},
                      {"ZS6ABC", "South Africa", "AF", 38},
                      {"DL1ABC", "Fed. Rep. of Germany", "EU", 14},
                      {"DL1ABC/P", "Fed. Rep. of Germany", "EU", 14},
                      {"DL1ABC/QRP", "Fed. Rep. of Germany", "EU", 14},
                      {" dl1abc/m ", "Fed. Rep. of Germany", "EU", 14},
                      {"VP2E/K1ABC", "Anguilla", "NA", 8},
                      {"K1ABC/VE3", "Canada", "NA", 4},
                      {"DL/K1ABC/P", "Fed. Rep. of Germany", "EU", 14},
                      {"UA3ABC", "European Russia", "EU", 16},
                      {"UA3ABC/9", "Asiatic Russia", "AS", 17},
                      {"EA8/DL1ABC", "Canary Islands", "AF", 33},
                      {"K1ABC/MM", nullptr, nullptr, 0},  // maritime mobile: no entity
                      {"K1ABC/AM", nullptr, nullptr, 0},
                      {"Q1ABC", nullptr, nullptr, 0},  // no prefix covers it
                      {"", nullptr, nullptr, 0},
                      {"K1 ABC", nullptr, nullptr, 0},
                      {"<K1ABC>", nullptr, nullptr, 0},
                      {"/", nullptr, nullptr, 0},
                      {"K1ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", nullptr, nullptr, 0},
                  });
  auto sicily = lookupDxcc(*f, "IT9ABC");
  ASSERT_TRUE(sicily);
  EXPECT_TRUE(sicily->entity->waeOnly);
  auto vk = lookupDxcc(*f, "VK2DEF");
  ASSERT_TRUE(vk);
  // Latitude keeps the file's sign, south being negative. Longitude is east positive after the
  // flip, so Australia comes out at +132.33.
  EXPECT_NEAR(vk->place.latitude, -23.70, 1e-9);
  EXPECT_NEAR(vk->place.longitude, 132.33, 1e-9);
}

TEST(DxccEndpoints, SingleAndBulkRepliesAndTheirErrors) {
  CountryFile f = small();
  // An empty call leaves the parameter out of the query, so get(&f, "") tests a missing parameter,
  // not a blank one.
  auto get = [&](const CountryFile* file, const std::string& call, const char* method = "GET") {
    HttpRequest req;
    req.method = method;
    if (!call.empty()) req.query.emplace("call", call);
    HttpResponse res;
    handleDxcc(file, req, res);
    return res;
  };
  HttpResponse one = get(&f, "VE3ABC");
  EXPECT_EQ(one.status, 200);
  // The replies are searched as text, which works only while the JSON is written without spaces
  // after the colons.
  EXPECT_NE(one.body.find("\"entity\":\"Canada\""), std::string::npos) << one.body;
  EXPECT_NE(one.body.find("\"cq_zone\":4"), std::string::npos) << one.body;
  EXPECT_NE(one.body.find("\"longitude\":-78.75"), std::string::npos) << one.body;
  EXPECT_NE(get(nullptr, "VE3ABC").body.find("\"available\":false"), std::string::npos);
  EXPECT_NE(get(&f, "Q1ABC").body.find("\"found\":false"), std::string::npos);
  EXPECT_EQ(get(&f, "").status, 400);
  EXPECT_EQ(get(&f, "VE3ABC", "POST").status, 405);

  auto post = [&](const std::string& body) {
    HttpRequest req;
    req.method = "POST";
    req.setHeader("Content-Type", "application/json");
    req.body = body;
    HttpResponse res;
    handleDxccBulk(&f, req, res);
    return res;
  };
  // The number 7 among the calls does not spoil the request: the reply is still 200 and the valid
  // calls are answered.
  HttpResponse bulk = post(R"({"calls":["VE3ABC","Q1ABC",7,"IT9ABC"]})");
  EXPECT_EQ(bulk.status, 200);
  auto canada = bulk.body.find("Canada");
  auto sicily = bulk.body.find("Sicily");
  // Comparing the two positions shows that results come in the order of the calls.
  EXPECT_TRUE(canada != std::string::npos && sicily != std::string::npos && canada < sicily) << bulk.body;
  // Proves only that at least one entry has no entity, be it for Q1ABC or for 7.
  EXPECT_NE(bulk.body.find("\"dxcc\":false"), std::string::npos) << bulk.body;
  for (const char* bad : {"", "[]", R"({"calls":"VE3ABC"})", "{not json"}) EXPECT_EQ(post(bad).status, 400) << bad;
  std::string many = R"({"calls":[)";
  // The <= makes one call more than allowed: with a limit of 2, i would run over 0, 1 and 2 and
  // add three entries.
  for (size_t i = 0; i <= kDxccBulkMaxCalls; ++i) many += i ? ",\"K\"" : "\"K\"";
  EXPECT_EQ(post(many + "]}").status, 400);
}

// Failure to load is reported as a null pointer, the same value that makes handleDxcc answer
// "available":false.
TEST(DxccEndpoints, AMissingFileGivesNoTableAndNoCrash) {
  EXPECT_EQ(loadCountryFile("/nonexistent/cty.dat"), nullptr);
  EXPECT_EQ(loadCountryFile("/"), nullptr);  // a folder, not a file
}

}  // namespace
}  // namespace lumivar
