/*
 * Checks the host's reply encoding, body decoding, admission rules, loopback port choice and
 * status snapshot. Requests are filled in by hand and passed straight to the function under test.
 * The admission and status tests build an appRuntime from a mode and a configuration, because the
 * answer depends on both. For admission two results belong together: the returned bool says
 * whether the request goes on, and the response holds the status of a refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/admission.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"
#include "server/run_integration.hpp"
#include "server/server_endpoints.hpp"

namespace lumivar {
namespace {

TEST(WriteJSON, EscapesMarkupAndEndsWithALineBreak) {
  nlohmann::ordered_json v = {{"b", "<script>&</script>"}, {"a", 1}};
  EXPECT_EQ(encodeJSONReply(v), "{\"b\":\"\\u003cscript\\u003e\\u0026\\u003c/script\\u003e\",\"a\":1}\n");
  EXPECT_EQ(encodeJSONReply(sortedObject({{"b", 2}, {"a", 1}})), "{\"a\":1,\"b\":2}\n");
  // Invalid UTF-8 from an outside source is replaced, never a failure.
  EXPECT_EQ(encodeJSONReply(nlohmann::ordered_json("\xff")), "\"\xEF\xBF\xBD\"\n");
}

TEST(DecodeJSONBody, OnlyJSONSentAsJSON) {
  HttpRequest req;
  req.body = R"({"mode":"lan"})";
  EXPECT_FALSE(decodeJSONBody(req, 4096));
  req.setHeader("Content-Type", "text/plain");
  EXPECT_FALSE(decodeJSONBody(req, 4096));
  req.headers.clear();
  req.setHeader("Content-Type", "Application/JSON; charset=utf-8");
  EXPECT_TRUE(decodeJSONBody(req, 4096));
  // The body is 14 bytes, so the request that just passed under 4096 now fails on size alone.
  EXPECT_FALSE(decodeJSONBody(req, 5));
  req.body = "{";
  EXPECT_FALSE(decodeJSONBody(req, 4096));
}

TEST(Admission, LoopbackHosts) {
  // isLoopbackHost judges addresses, not names: localhost is false here, though the Host check in
  // the next table admits it. Outer blanks and brackets do not matter, and the IPv4-mapped form
  // counts too.
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1", true}, {" 127.9.8.7 ", true}, {"::1", true}, {"[::1]", true},  {"::ffff:127.0.0.1", true},
      {"10.0.0.1", false}, {"localhost", false},  {"", false},   {"[::2]", false},
  };
  for (const auto& [host, want] : cases) EXPECT_EQ(isLoopbackHost(host), want) << host;
}

// Remote address x Host x Origin. Only a request from this computer, addressed to this listener by a
// loopback name and from no other web page, passes without the station token; a loopback Host header
// alone admits nobody.
TEST(Admission, RemoteHostAndOriginTable) {
  appRuntime rt("integration", defaultConfig(), "");
  appConfig lanCfg = defaultConfig();
  lanCfg.AllowShackNetwork = true;
  lanCfg.LANAuthToken = "tok-123";
  appRuntime lan("lan", lanCfg, "");
  struct Case {
    appRuntime* runtime;
    const char* remote;
    // An empty list sends no such header, while a list holding one empty string sends an empty
    // header, which the table refuses for Origin.
    std::vector<std::string> hosts;
    std::vector<std::string> origins;
    int status;  // 0: admitted
  };
  const char* own = "127.0.0.1:17835";
  const char* page = "http://127.0.0.1:17835";
  const Case cases[] = {
      {&rt, "127.0.0.1", {own}, {}, 0},
      {&rt, "127.0.0.1", {"LOCALHOST:17835"}, {}, 0},
      {&rt, "127.0.0.1", {"[::1]:17835"}, {}, 0},
      {&rt, "::1", {own}, {page}, 0},
      {&rt, "::ffff:127.0.0.1", {own}, {}, 0},
      {&rt, "127.0.0.1", {own}, {"http://evil.example"}, 403},
      {&rt, "127.0.0.1", {own}, {"null"}, 403},
      {&rt, "127.0.0.1", {own}, {""}, 403},
      {&rt, "127.0.0.1", {own}, {page, "http://evil.example"}, 403},
      {&rt, "127.0.0.1", {own}, {page, page}, 403},
      {&rt, "127.0.0.1", {own, "evil.example"}, {}, 403},
      {&rt, "127.0.0.1", {"rebound.example:17835"}, {}, 403},
      {&rt, "127.0.0.1", {"127.0.0.1:80"}, {}, 403},
      {&rt, "127.0.0.1", {}, {}, 403},
      // Another computer naming our loopback address is still another computer.
      {&rt, "192.168.1.50", {own}, {}, 403},
      {&rt, "192.168.1.50", {own}, {page}, 403},
      {&rt, "::ffff:192.168.1.50", {"localhost:17835"}, {}, 403},
      {&rt, "", {own}, {}, 403},
      // With shack-network access on it still names the loopback listener, not the shack-network one.
      {&lan, "192.168.1.50", {own}, {}, 403},
      {&lan, "127.0.0.1", {own}, {}, 0},
  };
  for (const auto& c : cases) {
    HttpRequest req;
    req.remoteAddr = c.remote;
    req.localPort = 17835;
    req.path = "/api/status";
    // emplace adds an entry per value, so a row with two Hosts or Origins really sends two
    // headers. Two are refused even when both name the expected page.
    for (const auto& h : c.hosts) req.headers.emplace("Host", h);
    for (const auto& o : c.origins) req.headers.emplace("Origin", o);
    HttpResponse res;
    bool pass = authMiddleware(*c.runtime, req, res);
    std::string what = std::string(c.remote) + " Host=" + ::testing::PrintToString(c.hosts) +
                       " Origin=" + ::testing::PrintToString(c.origins);
    EXPECT_EQ(pass, c.status == 0) << what;
    if (c.status) {
      EXPECT_EQ(res.status, c.status) << what;
    }
  }
}

TEST(LoopbackPort, ConfiguredPortWithinTheDocumentedRange) {
  // An out-of-range value gives the default 17835 and is neither clamped nor narrowed: 1023 does
  // not become 1024, and 70000 does not wrap to 4464.
  const std::pair<int64_t, int> cases[] = {
      {0, 17835},     {80, 17835},    {1023, 17835},  {1024, 1024},   {1025, 1025}, {18700, 18700},
      {65534, 65534}, {65535, 65535}, {65536, 17835}, {70000, 17835}, {-1, 17835},
  };
  for (const auto& [configured, want] : cases) EXPECT_EQ(chooseLoopbackPort(configured), want) << configured;
}

TEST(Admission, ShackNetworkNeedsTheTokenCookie) {
  appConfig cfg = defaultConfig();
  cfg.AllowShackNetwork = true;
  // The blanks around the saved token do not count: the cookie value tok-123 matches it below.
  cfg.LANAuthToken = " tok-123 ";
  appRuntime rt("lan", cfg, "");
  HttpRequest req;
  req.remoteAddr = "192.168.1.50";
  req.localAddr = "192.168.1.20";
  req.localPort = 17835;
  req.path = "/api/status";
  req.setHeader("Host", "192.168.1.20:17835");
  HttpResponse res;
  EXPECT_FALSE(authMiddleware(rt, req, res));
  EXPECT_EQ(res.status, 302);
  // A token one character short must fail, so a matching beginning is not enough.
  req.setHeader("Cookie", "a=b; orvex_station_token=tok-12");
  res = {};
  EXPECT_FALSE(authMiddleware(rt, req, res));
  req.headers.erase("Cookie");
  req.setHeader("Cookie", "a=b; orvex_station_token=tok-123");
  res = {};
  EXPECT_TRUE(authMiddleware(rt, req, res));

  // The request still carries the valid cookie, so this refusal comes from the mode alone.
  appRuntime safe("safe", cfg, "");
  res = {};
  EXPECT_FALSE(authMiddleware(safe, req, res));
  EXPECT_EQ(res.status, 403);
}

TEST(Status, NewestHundredEventsOldestFirstAndSafeOverlay) {
  appConfig cfg = defaultConfig();
  cfg.Modules["wsjtx"].Enabled = true;
  appRuntime rt("safe", cfg, "");
  // 501 events go into a log that holds 500, so number 1 drops out and 2 is the oldest. The
  // snapshot shows the last 100 of them, 402 up to 501.
  for (int i = 1; i <= 501; ++i) rt.addEvent("", "wsjtx", "decode", {{"n", i}});
  EXPECT_EQ(rt.events.size(), 500u);
  EXPECT_EQ(rt.events.front().data["n"], 2);
  auto s = statusSnapshot(rt);
  ASSERT_EQ(s["events"].size(), 100u);
  EXPECT_EQ(s["events"][0]["data"]["n"], 402);
  EXPECT_EQ(s["events"][99]["data"]["n"], 501);
  EXPECT_FALSE(s["events"][0].contains("raw"));
  EXPECT_EQ(s.size(), 20u);  // with cluster_redial_attempt
  // Safe Mode shows every module off without changing the configuration that would be saved.
  EXPECT_EQ(s["modules"]["wsjtx"]["enabled"], false);
  EXPECT_TRUE(rt.cfg.Modules["wsjtx"].Enabled);
  EXPECT_FALSE(rt.moduleEnabled("wsjtx"));
  // Each key must be strictly greater than the one before, which shows sorted output without
  // duplicates.
  std::string prev;
  for (const auto& [key, value] : s.items()) {
    EXPECT_LT(prev, key);
    prev = key;
  }
}

}  // namespace
}  // namespace lumivar
