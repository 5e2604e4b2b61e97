#include <gtest/gtest.h>

#include "server/admission.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"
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
  EXPECT_FALSE(decodeJSONBody(req, 5));
  req.body = "{";
  EXPECT_FALSE(decodeJSONBody(req, 4096));
}

TEST(Admission, LoopbackHosts) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1", true}, {" 127.9.8.7 ", true}, {"::1", true}, {"[::1]", true},  {"::ffff:127.0.0.1", true},
      {"10.0.0.1", false}, {"localhost", false},  {"", false},   {"[::2]", false},
  };
  for (const auto& [host, want] : cases) EXPECT_EQ(isLoopbackHost(host), want) << host;
}

TEST(Admission, HostAndOriginRules) {
  appRuntime rt("integration", defaultConfig(), "");
  auto request = [](const char* host, const char* origin) {
    HttpRequest req;
    req.remoteAddr = "127.0.0.1";
    req.localPort = 17835;
    req.path = "/api/status";
    if (host) req.setHeader("Host", host);
    if (origin) req.setHeader("Origin", origin);
    return req;
  };
  struct Case {
    const char* host;
    const char* origin;
    int status;  // 0: admitted
  };
  const Case cases[] = {
      {"127.0.0.1:17835", nullptr, 0},
      {"LOCALHOST:17835", nullptr, 0},
      {"[::1]:17835", nullptr, 0},
      {"127.0.0.1:17835", "http://127.0.0.1:17835", 0},
      {"127.0.0.1:17835", "http://evil.example", 403},
      {"127.0.0.1:17835", "null", 403},
      {"rebound.example:17835", nullptr, 403},
      {"127.0.0.1:80", nullptr, 403},
      {nullptr, nullptr, 403},
  };
  for (const auto& c : cases) {
    HttpResponse res;
    bool pass = authMiddleware(rt, request(c.host, c.origin), res);
    EXPECT_EQ(pass, c.status == 0) << (c.host ? c.host : "(none)") << " " << (c.origin ? c.origin : "");
    if (c.status) {
      EXPECT_EQ(res.status, c.status);
    }
  }
}

TEST(Admission, ShackNetworkNeedsTheTokenCookie) {
  appConfig cfg = defaultConfig();
  cfg.AllowShackNetwork = true;
  cfg.LANAuthToken = " tok-123 ";
  appRuntime rt("lan", cfg, "");
  HttpRequest req;
  req.remoteAddr = "192.168.1.50";
  req.localPort = 17835;
  req.path = "/api/status";
  req.setHeader("Host", "192.168.1.20:17835");
  HttpResponse res;
  EXPECT_FALSE(authMiddleware(rt, req, res));
  EXPECT_EQ(res.status, 302);
  req.setHeader("Cookie", "a=b; orvex_station_token=tok-12");
  res = {};
  EXPECT_FALSE(authMiddleware(rt, req, res));
  req.headers.erase("Cookie");
  req.setHeader("Cookie", "a=b; orvex_station_token=tok-123");
  res = {};
  EXPECT_TRUE(authMiddleware(rt, req, res));

  appRuntime safe("safe", cfg, "");
  res = {};
  EXPECT_FALSE(authMiddleware(safe, req, res));
  EXPECT_EQ(res.status, 403);
}

TEST(Status, NewestHundredEventsOldestFirstAndSafeOverlay) {
  appConfig cfg = defaultConfig();
  cfg.Modules["wsjtx"].Enabled = true;
  appRuntime rt("safe", cfg, "");
  for (int i = 1; i <= 501; ++i) rt.addEvent("", "wsjtx", "decode", {{"n", i}});
  EXPECT_EQ(rt.events.size(), 500u);
  EXPECT_EQ(rt.events.front().data["n"], 2);
  auto s = statusSnapshot(rt);
  ASSERT_EQ(s["events"].size(), 100u);
  EXPECT_EQ(s["events"][0]["data"]["n"], 402);
  EXPECT_EQ(s["events"][99]["data"]["n"], 501);
  EXPECT_FALSE(s["events"][0].contains("raw"));
  EXPECT_EQ(s.size(), 19u);
  // Safe Mode shows every module off without changing the configuration that would be saved.
  EXPECT_EQ(s["modules"]["wsjtx"]["enabled"], false);
  EXPECT_TRUE(rt.cfg.Modules["wsjtx"].Enabled);
  EXPECT_FALSE(rt.moduleEnabled("wsjtx"));
  std::string prev;
  for (const auto& [key, value] : s.items()) {
    EXPECT_LT(prev, key);
    prev = key;
  }
}

}  // namespace
}  // namespace lumivar
