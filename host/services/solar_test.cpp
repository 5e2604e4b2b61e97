/*
 * Exercises the Kp/Ap conversions, the parsers of NOAA replies and the choice fetchSolar makes
 * between forecast, observed and default values. The parser tests hand over literal payloads. The
 * fetch tests go through FakeNOAA, which answers from maps and logs the paths asked for, so both
 * the result and the order of requests can be checked. The wanted moment and the present are
 * passed in as arguments, which keeps outcomes free of the real clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "services/solar.hpp"
#include "services/solar_parse.hpp"

namespace lumivar {
namespace {

using json = nlohmann::json;
using namespace std::chrono;

// Dereferences the parse result unchecked, so the literal must be a valid time.
SysTime at(const char* rfc3339) { return *parseRFC3339(rfc3339); }

TEST(SolarTables, KpToApAndBack) {
  // The cases fit rounding to the nearest whole Kp, halves upward, with the ends clamped: 2.5
  // becomes 3 and gives 15, 4.33 becomes 4 and gives 27, 12 is held at 9 and gives 400.
  const std::pair<double, double> kpToApCases[] = {{2.5, 15}, {-1, 0}, {12, 400}, {4.33, 27}, {0.49, 0}, {8.5, 400}};
  for (auto [kp, ap] : kpToApCases) EXPECT_EQ(kpToAp(kp), ap) << kp;
  // The way back picks the nearest Ap step, in thirds of Kp. A tie goes to the lower step: 8 lies
  // midway between 7 and 9 and gives 2.0, 268 midway between 236 and 300 and gives 8.3.
  const std::pair<double, double> apToKpCases[] = {{10, 2.3}, {8, 2.0}, {268, 8.3}, {1000, 9.0}, {0, 0}, {-5, 0}};
  for (auto [ap, kp] : apToKpCases) EXPECT_EQ(apToKp(ap), kp) << ap;
}

TEST(SolarTables, NumberFromAny) {
  // The second argument of numberFromAny comes back for whatever is not a finite number. A string
  // must be numeric as a whole once trimmed, so "12 5" fails, and a boolean does not count as 1.
  const std::pair<json, double> cases[] = {
      {" 12.5 ", 12.5}, {7, 7},        {"+3", 3},  {"1e2", 100},           {"abc", -1},  {"", -1}, {"NaN", -1},
      {"inf", -1},      {nullptr, -1}, {true, -1}, {json::array({1}), -1}, {"12 5", -1},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(numberFromAny(value, -1), want) << value.dump();
}

TEST(SolarParse, Flux) {
  // In an array the last row is the current reading, so 152.3 wins over 140.
  auto flux = parseFluxPayload(json::parse(R"([{"time_tag":"2024-05-01T17:00:00","flux":"140"},
                                                {"time_tag":"2024-05-01T20:00:00","flux":"152.3"}])"));
  ASSERT_TRUE(flux);
  EXPECT_EQ(flux->f107, 152.3);
  EXPECT_EQ(flux->timestamp, "2024-05-01T20:00:00");
  // A single object works too. Its numeric time is turned into text and is used rather than
  // TimeStamp.
  auto single = parseFluxPayload(json::parse(R"({"Flux":167,"TimeStamp":"x","time":1714590000})"));
  ASSERT_TRUE(single);
  EXPECT_EQ(single->f107, 167);
  EXPECT_EQ(single->timestamp, "1714590000");
  // A last row that is null or has zero flux fails the whole reply; the parser does not go back to
  // the good 140 before it.
  for (const char* bad : {R"([{"flux":"140"},{"flux":0}])", R"([["time_tag","flux"],["x","140"]])", "[]", "{}",
                          R"({"flux":"n/a"})", "42", R"([{"flux":140}, null])"}) {
    auto r = parseFluxPayload(json::parse(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.message(), "unrecognized NOAA F10.7 response");
  }
}

TEST(SolarParse, Kp) {
  // An Ap of 9 proves that a_running is read here, since converting Kp 2.33 would give 7.
  auto objects = parseKpPayload(json::parse(R"([{"time_tag":"2024-05-01T00:00:00","Kp":1.0,"a_running":4},
                                                  {"time_tag":"2024-05-01T03:00:00","Kp":2.33,"a_running":9}])"));
  ASSERT_TRUE(objects);
  EXPECT_EQ(objects->kp, 2.33);
  EXPECT_EQ(objects->ap, 9);
  EXPECT_EQ(objects->timestamp, "2024-05-01T03:00:00");
  // Without a_running the Ap is derived from Kp: 3.67 rounds to 4, which gives 27.
  auto noAp = parseKpPayload(json::parse(R"([{"kp":"3.67"}])"));
  ASSERT_TRUE(noAp);
  EXPECT_EQ(noAp->ap, 27);
  // The table form: the header fails the number test, and a last row without a value is passed over.
  auto table = parseKpPayload(json::parse(R"([["time_tag","Kp","a_running","station_count"],
                                               ["2024-05-01 00:00:00.000","2.33","12","8"],
                                               ["2024-05-01 03:00:00.000","","",""]])"));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->kp, 2.33);
  EXPECT_EQ(table->ap, 7);  // from the Kp; the table's own Ap column is not read
  EXPECT_EQ(table->timestamp, "2024-05-01 00:00:00.000");
  // Kp is the required value: a negative one is refused, and an Ap alone is not enough.
  for (const char* bad : {R"([["time_tag","Kp"]])", R"([{"Kp":-1}])", R"([{"ap":7}])", "{}", "[]", R"([[1]])"}) {
    auto r = parseKpPayload(json::parse(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.message(), "unrecognized NOAA Kp response");
  }
}

TEST(SolarParse, DailySolarIndices) {
  // The first three columns are the date and the fifth is the sunspot number. The impossible date,
  // the 1899 row and the short line must not spoil the parse of the others.
  const char* table =
      ":Product: Daily Solar Data            DSD.txt\n"
      "# Prepared by the U.S. Dept. of Commerce, NOAA, Space Weather Prediction Center\n"
      "#  Date        10.7cm  SESC Sunspot  Sunspot\n"
      "2024 04 28   180    143      870      1    -999      *   5  0  0\n"
      "2024 04 29   176    151      900      2    -999      *   7  0  0\n"
      "2024 04 29   176    999      900      2    -999      *   7  0  0\n"
      "2024 04 30   171   -999      780      0    -999      *   3  0  0\n"
      "2024 05 02   165    160      700      0    -999      *   3  0  0\n"
      "2024 02 31   165    170      700      0    -999      *   3  0  0\n"
      "1899 05 01   165    170\n"
      "short line\n";
  auto r = parseDailySolarIndicesSSN(table, at("2024-05-01T12:00:00Z"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->value, 151);  // 30 April carries -999, 2 May lies after the moment, equal days: the first
  EXPECT_EQ(r->day, "2024-04-29");
  // The only row carries -999, so the table is readable but has no observation to offer.
  auto none = parseDailySolarIndicesSSN("# nothing\n2024 05 01 150 -999\n", at("2024-05-02T00:00:00Z"));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.message(), "NOAA Daily Solar Data contained no usable SESC Sunspot Number");
  EXPECT_FALSE(parseDailySolarIndicesSSN(std::string(70000, 'x'), at("2024-05-02T00:00:00Z")));
}

TEST(SolarParse, ObservedArchive) {
  // The rows mix spellings of the date and number keys, and numbers given as text. Unusable rows,
  // even a bare 42, are passed over without failing the reply.
  auto rows = json::parse(R"([
    {"Obsdate":"2024-04-01T00:00:00","swpc_ssn":120},
    {"Obsdate":"2024-04-30T00:00:00","swpc_ssn":"141"},
    {"Obsdate":"2024-04-30T00:00:00","swpc_ssn":"999"},
    {"time-tag":"2024-05-03","ssn":200},
    {"date":"2024-04","ssn":10},
    {"Obsdate":null,"swpc_ssn":5},
    {"Obsdate":"2024-04-15T00:00:00","swpc_ssn":null},
    {"Obsdate":"not a date","ssn":1},
    42])");
  auto r = parseObservedSunspotRows(rows, at("2024-05-01T00:00:00Z"));
  ASSERT_TRUE(r);
  // Zoneless archive dates are UTC; the row after the moment is skipped; equal times keep the first.
  EXPECT_EQ(r->value, 141);
  EXPECT_EQ(r->day, "2024-04-30");
  // The day is taken in UTC: 01:00 at +02:00 is 23:00 on 30 April, which also puts it before the
  // moment.
  auto offset = parseObservedSunspotRows(json::parse(R"([{"time_tag":"2024-05-01T01:00:00+02:00","SSN":77}])"),
                                         at("2024-05-01T00:00:00Z"));
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->day, "2024-04-30");
  // An empty array and an array without a usable row give different errors.
  EXPECT_EQ(parseObservedSunspotRows(json::array(), SysTime{}).message(), "empty NOAA daily SSN response");
  EXPECT_EQ(parseObservedSunspotRows(json::parse(R"([{"ssn":3}])"), SysTime{}).message(),
            "NOAA daily SSN response contained no usable observation");
  EXPECT_FALSE(parseObservedSunspotRows(json::object(), SysTime{}));
}

TEST(SolarParse, ForecastDay) {
  auto body = json::parse(R"({"issued":"2024-05-01T00:00:00Z","data":[
    {"time":"2024-05-31T00:00:00","metric":"F107","value":"140"},
    {"time":"2024-05-31T00:00:00","metric":"f107","value":148},
    {"time":"2024-05-31T00:00:00","metric":"Ap","value":"12"},
    {"time":"2024-06-01T00:00:00","metric":"f107","value":150}]})");
  // Rows are matched by calendar day, so 18:00 finds the rows stamped 00:00.
  auto day = parseForecastDay(body, at("2024-05-31T18:00:00Z"));
  ASSERT_TRUE(day);
  // Of the two flux rows for this day the later one stands.
  EXPECT_EQ(day->f107, 148);
  EXPECT_EQ(day->ap, 12);
  EXPECT_EQ(day->issued, "2024-05-01T00:00:00Z");
  EXPECT_FALSE(parseForecastDay(body, at("2024-06-01T00:00:00Z")));  // only f107 that day
  EXPECT_FALSE(parseForecastDay(json::array(), at("2024-06-01T00:00:00Z")));
}

// NOAA as a table of paths to replies; a path that is missing fails as a 404 would.
struct FakeNOAA {
  // Tests must erase a path before they emplace a new reply, because emplace leaves an existing
  // entry as it is.
  std::map<std::string, Result<json>> jsonReplies;
  std::map<std::string, Result<std::string>> textReplies;
  // Both kinds of request are logged here in one sequence.
  std::vector<std::string> asked;

  // The callbacks capture this, so the fake must outlive the fetcher and stay where it is. They
  // look replies up at call time, so changes to the maps show in later requests.
  NOAAFetcher fetcher() {
    return {[this](const std::string& path) -> Result<json> {
              asked.push_back(path);
              auto it = jsonReplies.find(path);
              return it == jsonReplies.end() ? Result<json>(Error{"HTTP 404"}) : it->second;
            },
            [this](const std::string& path, long) -> Result<std::string> {
              asked.push_back(path);
              auto it = textReplies.find(path);
              return it == textReplies.end() ? Result<std::string>(Error{"HTTP 404"}) : it->second;
            }};
  }
};

// These keys must equal the paths fetchSolar asks for to the letter; otherwise the fake answers
// with a 404.
const char* kFlux = "/products/summary/10cm-flux.json";
const char* kKp = "/products/noaa-planetary-k-index.json";
const char* kForecast = "/json/45-day-forecast.json";
const char* kDaily = "/text/daily-solar-indices.txt";
const char* kArchive = "/json/solar-cycle/swpc_observed_ssn.json";

// Leaves out the forecast and the archive, so a test that needs either adds it.
FakeNOAA everythingAnswers() {
  FakeNOAA noaa;
  noaa.jsonReplies.emplace(kFlux, json::parse(R"([{"time_tag":"2024-05-01T20:00:00","flux":"152"}])"));
  noaa.jsonReplies.emplace(kKp, json::parse(R"([{"time_tag":"2024-05-01T18:00:00","Kp":3.0,"a_running":15}])"));
  noaa.textReplies.emplace(kDaily, std::string("2024 04 30   150    121      700      0    -999      *   3\n"));
  return noaa;
}

TEST(FetchSolar, ObservedPartialAndFallback) {
  const SysTime now = at("2024-05-01T14:00:00Z");
  {
    FakeNOAA noaa = everythingAnswers();
    auto s = fetchSolar(noaa.fetcher(), now, now);
    EXPECT_EQ(s.source, "NOAA SWPC observed data + daily observed SSN");
    EXPECT_EQ(s.f107, 152);
    EXPECT_EQ(s.kp, 3);
    EXPECT_EQ(s.ap, 15);
    // The Kp reply's time is reported although the flux reading is two hours later; the flux time
    // serves when Kp fails, as the next block shows.
    EXPECT_EQ(s.timestamp, "2024-05-01T18:00:00");
    EXPECT_EQ(s.ssn, 121);
    EXPECT_EQ(s.ssnDate, "2024-04-30");
    EXPECT_EQ(s.ssnSource, kSSNSourceDaily);
    EXPECT_FALSE(s.fallback);
    EXPECT_EQ(s.error, "");
    // Neither the forecast nor the archive is asked for: the moment is not ahead, and the daily
    // table already gave a number.
    EXPECT_EQ(noaa.asked, (std::vector<std::string>{kFlux, kKp, kDaily}));
  }
  {
    FakeNOAA noaa = everythingAnswers();
    noaa.jsonReplies.erase(kKp);
    noaa.jsonReplies.emplace(kKp, Error{"HTTP 503"});
    auto s = fetchSolar(noaa.fetcher(), now, now);
    EXPECT_EQ(s.source, "NOAA SWPC partial data + daily observed SSN");
    // Kp and Ap fall back together to 2 and 7, while the flux that did arrive is kept.
    EXPECT_EQ(s.kp, 2);
    EXPECT_EQ(s.ap, 7);
    EXPECT_EQ(s.f107, 152);
    EXPECT_EQ(s.timestamp, "2024-05-01T20:00:00");
    EXPECT_TRUE(s.fallback);
    EXPECT_EQ(s.error, "Kp/Ap: HTTP 503");
  }
  {
    FakeNOAA noaa;
    noaa.jsonReplies.emplace(kFlux, json::parse("{}"));
    auto s = fetchSolar(noaa.fetcher(), at("2024-04-30T06:30:00.250Z"), now);
    EXPECT_EQ(s.source, "Network request failed; conservative fallback");
    EXPECT_EQ(s.f107, 100);
    EXPECT_EQ(s.kp, 2);
    EXPECT_EQ(s.ap, 7);
    EXPECT_TRUE(s.fallback);
    EXPECT_FALSE(s.ssn);
    // With no reading to date the result, the wanted moment is used, its fraction of a second
    // dropped.
    EXPECT_EQ(s.timestamp, "2024-04-30T06:30:00Z");
    // Errors are joined in request order, and the sunspot number adds one entry even though two
    // sources were tried for it.
    EXPECT_EQ(s.error, "F10.7: unrecognized NOAA F10.7 response; Kp/Ap: HTTP 404; Daily SSN: HTTP 404");
    auto j = solarToJSON(s);
    // Pins the key order and the number format as well. A missing sunspot number leaves its keys
    // out instead of writing null.
    EXPECT_EQ(j.dump(), R"({"f107":100.0,"kp":2.0,"ap":7.0,"source":"Network request failed; conservative fallback",)"
                        R"("timestamp":"2024-04-30T06:30:00Z","forecast":false,"fallback":true,"error":"F10.7: )"
                        R"(unrecognized NOAA F10.7 response; Kp/Ap: HTTP 404; Daily SSN: HTTP 404"})");
  }
}

TEST(FetchSolar, SunspotSources) {
  const SysTime now = at("2024-05-01T14:00:00Z");
  FakeNOAA noaa = everythingAnswers();
  noaa.textReplies.erase(kDaily);
  // The table arrives but holds only -999, so the archive is tried next.
  noaa.textReplies.emplace(kDaily, std::string("2024 04 30 150 -999\n"));
  noaa.jsonReplies.emplace(kArchive, json::parse(R"([{"Obsdate":"2024-04-29T00:00:00","swpc_ssn":133}])"));
  auto s = fetchSolar(noaa.fetcher(), now, now);
  EXPECT_EQ(s.ssn, 133);
  EXPECT_EQ(s.ssnSource, kSSNSourceArchive);
  EXPECT_EQ(s.source, "NOAA SWPC observed data + daily observed SSN");

  noaa.jsonReplies.erase(kArchive);
  s = fetchSolar(noaa.fetcher(), now, now);
  EXPECT_FALSE(s.ssn);
  EXPECT_FALSE(s.fallback);  // a missing sunspot number alone is no fallback
  EXPECT_EQ(s.source, "NOAA SWPC observed data");
  EXPECT_EQ(s.error, "Daily SSN: HTTP 404");  // the archive's error, not the table's
}

TEST(FetchSolar, ForecastOnlyForDatesAhead) {
  const SysTime now = at("2024-05-01T14:00:00Z");
  FakeNOAA noaa = everythingAnswers();
  noaa.jsonReplies.emplace(kForecast, json::parse(R"({"issued":"2024-04-29T00:00:00Z","data":[
      {"time":"2024-05-31T00:00:00","metric":"f107","value":148},
      {"time":"2024-05-31T00:00:00","metric":"ap","value":12},
      {"time":"2024-06-01T00:00:00","metric":"f107","value":150}]})"));
  // The day is 30 days ahead and has both metrics. Kp is derived from Ap, 12 giving 2.7, and the
  // timestamp is the issue time.
  auto ahead = fetchSolar(noaa.fetcher(), at("2024-05-31T00:00:00Z"), now);
  EXPECT_TRUE(ahead.forecast);
  EXPECT_EQ(ahead.f107, 148);
  EXPECT_EQ(ahead.ap, 12);
  EXPECT_EQ(ahead.kp, 2.7);
  EXPECT_FALSE(ahead.ssn);
  EXPECT_EQ(ahead.source, "NOAA SWPC 45-day forecast");
  EXPECT_EQ(ahead.timestamp, "2024-04-29T00:00:00Z");

  // Clears the log so that front() is the first path of the next call.
  noaa.asked.clear();
  auto tomorrowMidnight = fetchSolar(noaa.fetcher(), at("2024-05-02T00:00:00Z"), now);  // 10 h ahead
  EXPECT_FALSE(tomorrowMidnight.forecast);
  EXPECT_EQ(noaa.asked.front(), kFlux);

  // This day has flux but no Ap, so the forecast is dropped whole and observed data is used.
  auto onlyFlux = fetchSolar(noaa.fetcher(), at("2024-06-01T00:00:00Z"), now);
  EXPECT_FALSE(onlyFlux.forecast);
  EXPECT_EQ(onlyFlux.source, "NOAA SWPC observed data + daily observed SSN");
  // This is 16 June, beyond the 45 days, and the reply has no rows for it either.
  auto tooFar = fetchSolar(noaa.fetcher(), now + days(46), now);
  EXPECT_FALSE(tooFar.forecast);
}

TEST(SolarMoment, DateParameter) {
  // Surrounding blanks are trimmed and the fraction is kept; a bare date means midnight UTC.
  EXPECT_EQ(solarMoment(" 2024-05-01T12:30:00.250Z "), at("2024-05-01T12:30:00.250Z"));
  EXPECT_EQ(solarMoment("2024-05-01"), at("2024-05-01T00:00:00Z"));
  EXPECT_EQ(solarMoment("2024-05-01T14:00:00+02:00"), at("2024-05-01T12:00:00Z"));
  // A time of day needs a zone, unlike the archive's dates, and hour 24 is refused.
  for (const char* bad : {"", "tomorrow", "2024-02-30", "2024-05-01T24:00:00Z", "2024-05-01T12:00:00"}) {
    EXPECT_FALSE(solarMoment(bad)) << bad;
  }
}

}  // namespace
}  // namespace lumivar
