#include <gtest/gtest.h>

#include <thread>

#include "integrations/event_feed.hpp"
#include "integrations/logger_contact.hpp"
#include "integrations/wsjtx_decoder.hpp"
#include "server/app_runtime.hpp"
#include "server/server_endpoints.hpp"
#include "support/wsjtx_encoder.hpp"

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

TEST(EventLog, NewCallDropsThePreviousStationsFields) {
  appRuntime rt("integration", defaultConfig(), "");
  rt.addEvent("", "fldigi", "contact",
              {{"call", "PY2XYZ"}, {"name", "Joao"}, {"qth", "Sao Paulo"}, {"grid", "GG66"}, {"band", "20"}});
  // The same call with an empty field keeps the earlier value.
  rt.addEvent("", "fldigi", "contact", {{"call", "PY2XYZ"}, {"name", ""}});
  EXPECT_EQ(statusSnapshot(rt)["logger_contacts"]["fldigi"]["name"], "Joao");
  // A new call: what described PY2XYZ goes, unless the same message brings it for the new call; the
  // radio's band stays.
  rt.addEvent("", "fldigi", "contact", {{"call", "OK7MT"}, {"state", ""}, {"qth", "Praha"}});
  auto c = json::parse(statusSnapshot(rt)["logger_contacts"]["fldigi"].dump());
  EXPECT_EQ(c["callsign"], "OK7MT");
  EXPECT_EQ(c["qth"], "Praha");
  EXPECT_EQ(c["band"], "20");
  for (const char* gone : {"name", "grid"}) EXPECT_FALSE(c.contains(gone)) << gone;
}

TEST(EventLog, CursorReadsEveryEventOnceAndCountsWhatLeftTheLog) {
  appRuntime rt("integration", defaultConfig(), "");
  EXPECT_EQ(eventPageToJSON(eventsAfter(rt, 0)).dump(), R"({"events":[],"next":0,"missed":0})");
  for (int i = 0; i < 520; ++i) rt.addEvent("", "generic_udp", "packet", {{"n", i}});
  struct Case {
    uint64_t after;
    size_t count;
    uint64_t first, next, missed;
  };
  const Case cases[] = {
      {0, 500, 21, 520, 20},     // the first 20 left the 500-entry log
      {25, 495, 26, 520, 0},     // inside the log: exactly the newer ones
      {519, 1, 520, 520, 0},     // one behind
      {520, 0, 0, 520, 0},       // caught up: next stays
      {9000, 500, 21, 520, 20},  // a cursor from an earlier run of the host reads from the start
  };
  for (const auto& c : cases) {
    auto page = eventsAfter(rt, c.after);
    ASSERT_EQ(page.events.size(), c.count) << c.after;
    if (c.count > 0) {
      EXPECT_EQ(page.events.front().seq, c.first) << c.after;
    }
    EXPECT_EQ(page.next, c.next) << c.after;
    EXPECT_EQ(page.missed, c.missed) << c.after;
  }
  // seq is the member after raw, and the status keeps its newest-100 window.
  auto s = statusSnapshot(rt);
  EXPECT_EQ(s["events"].size(), 100u);
  EXPECT_EQ(s["events"][99]["seq"], 520);
  auto last = eventToJSON(eventsAfter(rt, 519).events[0]);
  EXPECT_EQ(std::prev(last.end()).key(), "seq");
}

TEST(EventLog, WaitingReadWakesOnTheNextEventAndGivesUpWhenAsked) {
  appRuntime rt("integration", defaultConfig(), "");
  rt.addEvent("", "wsjtx", "heartbeat", {});
  std::thread later([&rt] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rt.addEvent("", "wsjtx", "decode", {{"message", "CQ DL1ABC JO62"}});
  });
  // Bounded only against a hang: the wait returns as soon as the event lands.
  auto page = waitForEventsAfter(rt, 1, std::chrono::seconds(60), {});
  later.join();
  ASSERT_EQ(page.events.size(), 1u);
  EXPECT_EQ(page.events[0].seq, 2u);
  EXPECT_EQ(page.next, 2u);
  // A client that went away ends the wait without events.
  page = waitForEventsAfter(rt, 2, std::chrono::seconds(60), [] { return true; });
  EXPECT_TRUE(page.events.empty());
  EXPECT_EQ(page.next, 2u);
}

TEST(EventLog, CursorEndpointAnswersAndRefusesBadParameters) {
  appRuntime rt("integration", defaultConfig(), "");
  rt.addEvent("", "wsjtx", "heartbeat", {});
  auto call = [&rt](const std::string& method, const std::string& target) {
    HttpRequest req;
    req.method = method;
    req.target = target;
    splitTarget(target, req.path, req.query);
    HttpResponse res;
    handleEvents(rt, req, res);
    return res;
  };
  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* body;
  };
  const Case cases[] = {
      {"GET", "/api/events", 200, R"("next":1,"missed":0)"},
      {"GET", "/api/events?after=1&wait=1", 200, R"({"events":[],"next":1,"missed":0})"},
      {"GET", "/api/events?after=-1", 400, "after must be a whole number"},
      {"GET", "/api/events?after=1x", 400, "after must be a whole number"},
      {"GET", "/api/events?after=99999999999999999999999", 400, "after must be a whole number"},
      {"GET", "/api/events?wait=26", 400, "wait must be a whole number of seconds from 0 to 25"},
      {"POST", "/api/events", 405, "GET required"},
  };
  for (const auto& c : cases) {
    auto res = call(c.method, c.target);
    EXPECT_EQ(res.status, c.status) << c.target;
    EXPECT_NE(res.body.find(c.body), std::string::npos) << c.target << ": " << res.body;
  }
}

}  // namespace
}  // namespace lumivar
