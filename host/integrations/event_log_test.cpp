#include <gtest/gtest.h>

#include "integrations/logger_contact.hpp"
#include "integrations/wsjtx_decoder.hpp"
#include "integrations/wsjtx_encoder.hpp"
#include "server/app_runtime.hpp"
#include "server/server_endpoints.hpp"

namespace lumivar {
namespace {

using nlohmann::json;

TEST(LoggerContact, AliasesUnitsAndBlanks) {
  struct Case {
    const char* name;
    json data;
    json contact;
  };
  auto status = parseWSJTX(lumivar::testing::encodeStatus({}).bytes()).data;
  const Case cases[] = {
      {"WSJT-X status", status, {{"callsign", "JA1XYZ"}, {"grid", "PM95"}, {"mode", "FT8"}, {"frequency", 14.074}}},
      {"hertz in generic JSON", {{"frequency", 14074000.0}}, {{"frequency", 14.074}}},
      {"kilohertz in generic JSON", {{"frequency", 14074.0}}, {{"frequency", 14074.0}}},
      {"text frequency untouched", {{"freq", "14074000"}}, {{"frequency", "14074000"}}},
      {"trimmed, upper case; blank call dropped",
       {{" Call ", "  k1abc "}, {"GRID", "fn42ab"}},
       {{"callsign", "K1ABC"}, {"grid", "FN42AB"}}},
      {"blank and null fall through to the next alias",
       {{"call", " "}, {"dx_call", nullptr}, {"dxcall", "w1aw"}, {"name", nullptr}},
       {{"callsign", "W1AW"}}},
      {"priority order", {{"txtentrycall", "N3FJP"}, {"call_sign", "SECOND"}}, {{"callsign", "SECOND"}}},
      {"N3FJP fields",
       {{"txtentryname", "Hans"}, {"txtentrystate", "NSW"}, {"txtentrycomments", "hi"}},
       {{"name", "Hans"}, {"state", "NSW"}, {"notes", "hi"}}},
      {"nothing of a contact", {{"snr_db", -5}}, json::object()},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeLoggerContact(c.data), c.contact) << c.name;
  EXPECT_FALSE(normalizeLoggerContact(json()).has_value());
}

TEST(EventLog, LoggerContactsMergeWithoutErasing) {
  appRuntime rt("integration", defaultConfig(), "");
  rt.addEvent("2024-05-01T18:04:09Z", "wsjtx", "status", {{"dx_call", "ja1xyz"}, {"dx_grid", "PM95"}, {"mode", "FT8"}});
  // A later event with a band but an empty call keeps the call, stores the band and moves updated_at;
  // a JSON null never replaces a stored value.
  rt.addEvent("2024-05-01T18:05:00Z", "wsjtx", "status", {{"dx_call", ""}, {"band", "20"}, {"mode", nullptr}});
  // Nothing of a contact: last contact moves, the contact table does not.
  rt.addEvent("2024-05-01T18:06:00Z", "wsjtx", "decode", {{"snr_db", -5}});
  // Upper-case source: matched as a logger after lower-casing, stored as spelled.
  rt.addEvent("", "N1MM", "contactinfo", {{"call", "w1aw"}});
  // Not a logger source: no contact.
  rt.addEvent("", "dxcluster", "spot", {{"dx_call", "VK2DEF"}});
  auto s = statusSnapshot(rt);
  EXPECT_EQ(json::parse(s["logger_contacts"]["wsjtx"].dump()), (json{{"callsign", "JA1XYZ"},
                                                                     {"grid", "PM95"},
                                                                     {"mode", "FT8"},
                                                                     {"band", "20"},
                                                                     {"updated_at", "2024-05-01T18:05:00Z"}}));
  EXPECT_EQ(s["logger_contacts"]["N1MM"]["callsign"], "W1AW");
  EXPECT_FALSE(s["logger_contacts"].contains("dxcluster"));
  EXPECT_EQ(s["last_contact"]["wsjtx"], "2024-05-01T18:06:00Z");
  EXPECT_TRUE(s["last_contact"].contains("N1MM"));
  // An empty time is stamped with the append time; a given one is kept.
  EXPECT_EQ(s["events"][0]["time"], "2024-05-01T18:04:09Z");
  EXPECT_EQ(s["events"][3]["time"].get<std::string>().size(), 20u);
}

}  // namespace
}  // namespace lumivar
