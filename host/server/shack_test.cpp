#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "server/admission.hpp"
#include "server/app_runtime.hpp"
#include "server/http_front.hpp"
#include "server/login_throttle.hpp"
#include "server/network_adapters.hpp"
#include "server/route_table.hpp"
#include "server/shack_network.hpp"

namespace lumivar {
namespace {

using platform::InterfaceAddress;

TEST(NetworkAdapters, SelectsUpIPv4GlobalUnicastPrivateFirst) {
  std::vector<InterfaceAddress> raw = {
      {"wlan0", "203.0.113.7", false, true, false},     {"Eth1", "192.168.1.20", false, true, false},
      {"eth0", "10.0.0.5", false, true, false},         {"eth0", "10.0.0.4", false, true, false},
      {"eth0", "fe80::1", true, true, false},            // IPv6: skipped
      {"eth2", "::ffff:172.16.4.2", true, true, false},  // IPv4 in IPv6 form counts
      {"lo", "127.0.0.1", false, true, true},            // loopback interface
      {"eth3", "169.254.10.1", false, true, false},      // link-local
      {"eth4", "172.32.0.1", false, true, false},        // just outside 172.16/12: public
      {"down0", "192.168.9.9", false, false, false},     // interface down
      {"eth9", "192.168.1.20", false, true, false},      // already listed
      {"tun0", "0.0.0.0", false, true, false},
  };
  auto list = selectNetworkAdapters(raw);
  std::vector<networkAdapterInfo> want = {
      {"eth0", "10.0.0.4", true, true},    {"eth0", "10.0.0.5", true, false},    {"Eth1", "192.168.1.20", true, false},
      {"eth2", "172.16.4.2", true, false}, {"eth4", "172.32.0.1", false, false}, {"wlan0", "203.0.113.7", false, false},
  };
  EXPECT_EQ(list, want);

  EXPECT_TRUE(selectNetworkAdapters({{"eth0", "2001:db8::5", true, true, false}}).empty());
  EXPECT_TRUE(addressIsActiveAdapter(" [192.168.1.20] ", list));
  EXPECT_FALSE(addressIsActiveAdapter("192.168.1.21", list));
}

// Requests through the shack-network listener, with the address the listener was bound to injected.
TEST(Admission, ShackListenerNeedsItsOwnHostAndTheToken) {
  appConfig cfg = defaultConfig();
  cfg.AllowShackNetwork = true;
  cfg.LANAuthToken = "tok en;%";
  appRuntime rt("lan", cfg, "");
  const std::string cookie = std::string(kStationTokenCookie) + "=" + stationCookieValue("tok en;%");
  EXPECT_EQ(stationCookieValue("tok en;%"), "tok%20en%3B%25");
  struct Case {
    const char* local;
    const char* host;
    const char* origin;
    std::string cookie;
    const char* path;
    int status;  // 0: admitted
  };
  const Case cases[] = {
      {"192.168.1.20", "192.168.1.20:17835", "", cookie, "/api/status", 0},
      {"192.168.1.20", "192.168.1.20:17835", "http://192.168.1.20:17835", cookie, "/api/status", 0},
      {"192.168.1.20", "192.168.1.20:17835", "", "", "/api/status", 302},
      {"192.168.1.20", "192.168.1.20:17835", "", "orvex_station_token=tok%20en", "/api/status", 302},
      {"192.168.1.20", "192.168.1.20:17835", "", "", "/login", 0},
      // DNS rebinding: a page of another site whose name now resolves to the station.
      {"192.168.1.20", "rebound.example:17835", "", cookie, "/api/status", 403},
      {"192.168.1.20", "192.168.1.20:80", "", cookie, "/api/status", 403},
      {"192.168.1.20", "", "", cookie, "/api/status", 403},
      {"192.168.1.20", "192.168.1.20:17835", "http://rebound.example:17835", cookie, "/api/status", 403},
      // Another computer reaching a loopback listener by its address is not admitted by that name.
      {"127.0.0.1", "127.0.0.1:17835", "", cookie, "/api/status", 403},
  };
  // Another computer (192.168.1.50) through the listener on `local`, port 17835.
  auto fromLAN = [](const char* local, const char* host, const char* path) {
    HttpRequest req;
    req.remoteAddr = "192.168.1.50";
    req.localAddr = local;
    req.localPort = 17835;
    req.path = path;
    if (*host) req.setHeader("Host", host);
    return req;
  };
  for (const auto& c : cases) {
    HttpRequest req = fromLAN(c.local, c.host, c.path);
    if (*c.origin) req.setHeader("Origin", c.origin);
    if (!c.cookie.empty()) req.setHeader("Cookie", c.cookie);
    HttpResponse res;
    bool pass = authMiddleware(rt, req, res);
    std::string what = std::string(c.local) + " Host=" + c.host + " Origin=" + c.origin + " " + c.cookie;
    EXPECT_EQ(pass, c.status == 0) << what;
    if (c.status) {
      EXPECT_EQ(res.status, c.status) << what;
    }
  }

  // Even with the right cookie: access switched off (a request racing the listener's close), or no
  // station token saved.
  const std::pair<bool, const char*> settings[] = {{false, "tok en;%"}, {true, "  "}};
  const char* refusals[] = {"Shack-network access is disabled on the local operator computer.\n",
                            "Shack-network access requires a station token.\n"};
  for (size_t i = 0; i < std::size(settings); ++i) {
    appConfig off = defaultConfig();
    off.AllowShackNetwork = settings[i].first;
    off.LANAuthToken = settings[i].second;
    appRuntime other("lan", off, "");
    HttpRequest req = fromLAN("192.168.1.20", "192.168.1.20:17835", "/api/status");
    req.setHeader("Cookie", cookie);
    HttpResponse res;
    EXPECT_FALSE(authMiddleware(other, req, res));
    EXPECT_EQ(res.status, 403);
    EXPECT_EQ(res.body, refusals[i]);
  }
}

TEST(LoginThrottle, WaitGrowsOneSecondPerFailureUpToFiveAndHoldsNothing) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  LoginThrottle t;
  auto now = LoginThrottle::Clock::now();
  // One wrong guess after the other, each sent as soon as the last wait has passed.
  std::vector<milliseconds> waits;
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(t.begin("10.0.0.9", now), milliseconds(0));
    auto w = t.begin("10.0.0.9", now);  // a guess sent at once is refused, and does not count
    EXPECT_EQ(t.begin("10.0.0.9", now), w);
    waits.push_back(w);
    now += w;
  }
  EXPECT_EQ(waits, (std::vector<milliseconds>{seconds(1), seconds(2), seconds(3), seconds(4), seconds(5), seconds(5),
                                              seconds(5)}));
  // Another address is checked at once; the right token clears the address's count.
  EXPECT_EQ(t.begin("10.0.0.10", now), milliseconds(0));
  t.succeeded("10.0.0.10");
  now += seconds(5);
  ASSERT_EQ(t.begin("10.0.0.9", now), milliseconds(0));
  t.succeeded("10.0.0.9");
  EXPECT_EQ(t.begin("10.0.0.9", now), milliseconds(0));
  // Old failures are forgotten.
  LoginThrottle old;
  auto t0 = LoginThrottle::Clock::now();
  old.begin("10.0.0.7", t0);
  old.begin("10.0.0.7", t0 + seconds(1));
  EXPECT_EQ(old.begin("10.0.0.7", t0 + seconds(2)), seconds(1));
  EXPECT_EQ(old.begin("10.0.0.7", t0 + LoginThrottle::kForgetAfter + seconds(10)), milliseconds(0));
}

TEST(LoginThrottle, FailuresFromManyAddressesShareOneBudgetButNewAddressesAreChecked) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  LoginThrottle t;
  auto now = LoginThrottle::Clock::now();
  int budget = static_cast<int>(LoginThrottle::kGlobalBurst);
  for (int i = 0; i < budget; ++i) ASSERT_EQ(t.begin("10.2.0." + std::to_string(i), now), milliseconds(0));
  // Past their own wait, addresses with failures on record share what has refilled since (5 a second).
  now += seconds(1);
  int refilled = static_cast<int>(LoginThrottle::kGlobalPerSecond);
  for (int i = 0; i < refilled; ++i) ASSERT_EQ(t.begin("10.2.0." + std::to_string(i), now), milliseconds(0));
  auto w = t.begin("10.2.0.10", now);
  EXPECT_GT(w, milliseconds(0));
  EXPECT_LE(w, seconds(1));
  // A first attempt from an address with no failure is still checked (the operator's own computer).
  EXPECT_EQ(t.begin("10.2.1.1", now), milliseconds(0));
  // The budget refills at its rate.
  now += seconds(2);
  EXPECT_EQ(t.begin("10.2.0.10", now), milliseconds(0));
}

TEST(LoginThrottle, RemembersABoundedNumberOfAddresses) {
  LoginThrottle t;
  auto now = LoginThrottle::Clock::now();
  for (size_t i = 0; i < LoginThrottle::kMaxAddresses + 50; ++i) t.begin("10.1." + std::to_string(i), now);
  EXPECT_LE(t.size(), LoginThrottle::kMaxAddresses);
}

TEST(ShackNetwork, RefusalsBeforeAnyListenerOpens) {
  struct Case {
    const char* mode;
    bool allow;
    const char* bind;
    int64_t port;
    const char* token;
    const char* sentence;
  };
  const Case cases[] = {
      {"safe", true, "192.168.1.20", 17835, "t", "Safe Mode keeps shack-network access disabled."},
      {"integration", true, "192.168.1.20", 17835, "t", "Remote shack-network access is available only in LAN Mode."},
      {"lan", false, "192.168.1.20", 17835, "t",
       "Shack-network access is off. The local operator window remains available."},
  };
  for (const auto& c : cases) {
    appConfig cfg = defaultConfig();
    cfg.AllowShackNetwork = c.allow;
    cfg.BindAddress = c.bind;
    cfg.Port = c.port;
    cfg.LANAuthToken = c.token;
    appRuntime rt(c.mode, cfg, "");
    EXPECT_TRUE(applyShackNetworkAccess(rt)) << c.mode;
    EXPECT_EQ(rt.lanWarning, c.sentence);
    EXPECT_FALSE(rt.lanRemoteReady);
  }
  // LAN Mode with access on and a server: the settings are checked before any listener opens.
  const std::pair<const char*, int64_t> binds[] = {{"192.0.2.1", 80},   {"127.0.0.1", 17835}, {" [::1] ", 17835},
                                                   {"", 17835},         {"0.0.0.0", 17835},   {"[::]", 17835},
                                                   {"192.0.2.1", 17835}};
  const char* sentences[] = {
      "Server port must be 1024-65535.",
      "Select a specific active Ethernet or Wi-Fi adapter before enabling shack-network access.",
      "Select a specific active Ethernet or Wi-Fi adapter before enabling shack-network access.",
      "Select a specific active Ethernet or Wi-Fi adapter before enabling shack-network access.",
      "All-interface binding is not allowed; select one active adapter.",
      "All-interface binding is not allowed; select one active adapter.",
      "Saved shack-network address 192.0.2.1 is not active on this computer.",
  };
  for (size_t i = 0; i < std::size(binds); ++i) {
    appConfig lanCfg = defaultConfig();
    lanCfg.AllowShackNetwork = true;
    lanCfg.BindAddress = binds[i].first;
    lanCfg.Port = binds[i].second;
    lanCfg.LANAuthToken = "t";
    appRuntime lan("lan", lanCfg, "");
    RouteTable routes;
    HttpFront front(lan, routes);
    lan.server = &front;
    auto failed = applyShackNetworkAccess(lan);
    EXPECT_EQ(failed.message(), sentences[i]) << binds[i].first;
    EXPECT_EQ(lan.lanWarning, sentences[i]);
    EXPECT_EQ(lan.lanNotice, sentences[i]);
    lan.server = nullptr;
  }

  // LAN Mode with access on but no server yet: an error and no status.
  appConfig cfg = defaultConfig();
  cfg.AllowShackNetwork = true;
  appRuntime rt("lan", cfg, "");
  auto st = applyShackNetworkAccess(rt);
  EXPECT_EQ(st.message(), "local application server is not ready");
  EXPECT_EQ(rt.lanWarning, "");
}

}  // namespace
}  // namespace lumivar
