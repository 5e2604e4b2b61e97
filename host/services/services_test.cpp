/*
 * Checks the outside-service code in two ways. Parsers, URL helpers and the evidence list get
 * literal input and fixed instants, so their results are exact. The HTTP client, the connectivity
 * probes and the geocoder run against a HangingListener that accepts connections and gives no
 * answer, which leaves a deadline or a cancelled caller as the way out. Tests that touch an
 * appRuntime build their own and take its mutex around direct access to fields that other threads
 * could share.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <shared_mutex>
#include <thread>

#include "common/clock.hpp"
#include "server/app_runtime.hpp"
#include "services/connectivity.hpp"
#include "services/geocode.hpp"
#include "services/network_evidence.hpp"
#include "services/outbound_http.hpp"
#include "services/service_urls.hpp"
#include "services/url_redaction.hpp"
#include "services/xml_record.hpp"
#include "support/hanging_listener.hpp"
#include "support/temp_home.hpp"

namespace lumivar {
namespace {

using namespace std::chrono;

TEST(URLRedaction, QueryValuesAndUserInfoNeverShow) {
  // Only "&" separates parameters here, so "s3cret;agent=x" is hidden as one value. A bare "flag"
  // is hidden as well, since it may itself be the secret, and the fragment is dropped. Text that
  // is not a URL comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"https://xmldata.qrz.com/xml/current/?username=K1ABC&password=s3cret;agent=x",
       "https://xmldata.qrz.com/xml/current/?username=***&password=***"},
      {"http://user:pw@host:8080/p?a=1&flag#frag", "http://host:8080/p?a=***&***"},
      {"HTTPS://Host/path", "HTTPS://Host/path"},
      {"http://host/?", "http://host/?"},
      {"not a url ?a=1", "not a url ?a=1"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(redactURL(in), want) << in;
  // Inside running text a URL ends at the closing quote, so the words around it survive.
  EXPECT_EQ(redactURLsIn("Get \"https://h/x?password=pw\": refused; again http://h/?k=v"),
            "Get \"https://h/x?password=***\": refused; again http://h/?k=***");
}

TEST(OutboundProxy, LoopbackNeverUsesAProxy) {
  ProxySettings p{"http://proxy:3128", "http://tls-proxy:3128", ""};
  // The first two rows show that the proxy follows the URL's scheme. The others expect no proxy
  // for the whole 127.x.x.x range, for IPv6 loopback in brackets and for the name localhost, with
  // or without a port.
  const std::pair<const char*, const char*> cases[] = {
      {"http://services.example/x", "http://proxy:3128"},
      {"https://services.example/x", "http://tls-proxy:3128"},
      {"http://127.0.0.1:9/x", ""},
      {"http://127.8.9.10/x", ""},
      {"https://[::1]:443/x", ""},
      {"http://localhost:80/x", ""},
  };
  for (const auto& [url, want] : cases) EXPECT_EQ(proxyForURL(p, url), want) << url;
  EXPECT_EQ(proxyForURL(ProxySettings{}, "http://services.example/x"), "");
}

TEST(OutboundClient, RefusesWhatItCannotSendWithoutSending) {
  IntegrationHTTPClient client;
  for (const char* url : {"ftp://example.invalid/x", "not a url", "file:///etc/passwd"}) {
    OutboundRequest req;
    req.url = url;
    auto reply = client.send(req);
    EXPECT_EQ(reply.failure, FetchFailure::InvalidRequest) << url;
    // Zero latency goes with a refusal made before any exchange was timed.
    EXPECT_EQ(reply.latencyMs, 0) << url;
  }
  OutboundRequest injected;
  injected.url = "http://127.0.0.1:9/";
  // A line break inside a header value would start a second header, here a forged Host, so the
  // whole request is refused.
  injected.headers = {{"X-Test", "a\r\nHost: elsewhere"}};
  EXPECT_EQ(client.send(injected).failure, FetchFailure::InvalidRequest);
  // A deadline already passed: nothing is sent.
  OutboundRequest late;
  late.url = "http://127.0.0.1:9/";
  late.control.deadline = steady_clock::now() - seconds(1);
  EXPECT_EQ(client.send(late).failure, FetchFailure::Timeout);
}

// The caller's deadline ends a request that gets no answer, long before the client's own 15-s limit
// (the bound leaves a loaded machine seconds of slack and still tells the two apart).
TEST(OutboundClient, TheCallersDeadlineEndsAHangingRequest) {
  testing::HangingListener silent;
  IntegrationHTTPClient client;
  // Guards the test's premise: the 8-second bound below proves the caller's deadline was obeyed
  // only if the client's own limit lies well above it.
  ASSERT_GT(client.requestLimit(), seconds(12));
  OutboundRequest req;
  req.url = silent.base() + "/never";
  auto start = steady_clock::now();
  // The deadline and the elapsed time are measured from the same start, so setup time does not
  // blur the comparison.
  req.control.deadline = start + milliseconds(300);
  auto reply = client.send(req);
  EXPECT_EQ(reply.failure, FetchFailure::Timeout);
  EXPECT_LT(steady_clock::now() - start, seconds(8));
}

TEST(ServiceURLs, OverridesKeepOnlySchemeHostAndPort) {
  EXPECT_EQ(normalizeServiceBase(" http://127.0.0.1:8080/some/path?x=1 "), "http://127.0.0.1:8080");
  EXPECT_EQ(normalizeServiceBase("https://mirror.example"), "https://mirror.example");
  EXPECT_EQ(normalizeServiceBase("https://mirror.example/"), "https://mirror.example");
  EXPECT_EQ(normalizeServiceBase("   "), "");
}

TEST(XMLRecord, ElementsByName) {
  auto doc = parseXMLRecord(R"(<?xml version="1.0"?>
    <QRZDatabase xmlns="http://xmldata.qrz.com"><Session><Key> abc </Key><Error/></Session>
    <Callsign><call>K1ABC</call><x:grid xmlns:x="urn:x">FN31pr</x:grid></Callsign></QRZDatabase>)");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->name, "QRZDatabase");
  // Text is trimmed, so " abc " reads as "abc"; on the next line the element is found by its local
  // name, without the "x:" prefix.
  EXPECT_EQ(doc->child("Session")->childText("Key"), "abc");
  EXPECT_EQ(doc->child("Callsign")->childText("grid"), "FN31pr");
  EXPECT_EQ(doc->childText("Missing"), "");
  // Badly nested tags and empty input give no document at all, unlike a missing child, whose text
  // is just empty.
  EXPECT_FALSE(parseXMLRecord("<a><b></a>"));
  EXPECT_FALSE(parseXMLRecord(""));
  // Nesting far beyond any reply is cut, not followed down the stack.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  auto cut = parseXMLRecord(deep);
  ASSERT_TRUE(cut);
  // Counting starts at 1 for the root and follows first children down to an element without any,
  // so the 100000 levels sent must come out as exactly kMaxXMLDepth.
  int depth = 1;
  for (const XMLElement* e = &*cut; !e->children.empty(); e = &e->children[0]) ++depth;
  EXPECT_EQ(depth, kMaxXMLDepth);
}

TEST(Nominatim, FirstPlaceOrWhyNot) {
  auto found = parseNominatimReply(R"([{"display_name":"Hartford, Connecticut","lat":"41.7638","lon":"-72.6851"},
                                       {"display_name":"second","lat":"1","lon":"1"}])");
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.place.label, "Hartford, Connecticut");
  EXPECT_DOUBLE_EQ(found.place.latitude, 41.7638);
  EXPECT_DOUBLE_EQ(found.place.longitude, -72.6851);
  // Replies without a usable first entry, whether empty, of the wrong shape or cut short, count as
  // a place not found.
  for (const char* notFound : {"[]", "{}", "not json", R"(["x"])", "[1", ""}) {
    auto r = parseNominatimReply(notFound);
    EXPECT_FALSE(r.found) << notFound;
    EXPECT_EQ(r.problem, PlaceProblem::NotFound) << notFound;
  }
  // Here an entry exists but a coordinate is unusable: a word, a missing key, a null, or "1e999",
  // which is too large for a double. The caller can tell this from an unknown place.
  for (const char* bad : {R"([{"display_name":"x","lat":"north","lon":"1"}])", R"([{"display_name":"x","lon":"1"}])",
                          R"([{"lat":"1","lon":null}])", R"([{"lat":"1e999","lon":"1"}])"}) {
    auto r = parseNominatimReply(bad);
    EXPECT_FALSE(r.found) << bad;
    EXPECT_EQ(r.problem, PlaceProblem::BadCoordinates) << bad;
  }
  // The two UTF-8 bytes of "ó" are escaped one by one, a space becomes "+", and "~" stays as it
  // is.
  EXPECT_EQ(formEncode("Tórshavn & co/1~"), "T%C3%B3rshavn+%26+co%2F1~");
}

TEST(NetworkEvidence, TwoMinuteWindow) {
  appRuntime rt("integration", defaultConfig(), "");
  // One fixed instant serves both the stamps and the calls, so the ages below are exact however
  // slowly the test runs.
  SysTime now = system_clock::now();
  auto stamp = [&](seconds ago) { return rfc3339UTC(now - ago); };
  {
    std::unique_lock lock(rt.mu);
    // At 121 seconds a contact is too old, while 120 still counts. A stamp 30 seconds ahead and an
    // unreadable one are ignored, and "wsjtx" is recent but no evidence of internet access. That
    // leaves "noaa" and "dxcluster".
    rt.lastContact = {{"internet", stamp(seconds(121))},  {"noaa", stamp(seconds(120))},
                      {"geocoding", stamp(seconds(-30))}, {"qrz", "garbage"},
                      {"wsjtx", stamp(seconds(1))},       {"dxcluster", stamp(seconds(5))}};
  }
  EXPECT_EQ(activeInternetEvidence(rt, kNetworkEvidenceWindow, now),
            (std::vector<std::string>{"DX Cluster", "NOAA SWPC"}));
  {
    std::unique_lock lock(rt.mu);
    // A live cluster connection and a recent cluster contact are both evidence, yet the name must
    // appear once.
    rt.clusterConnected = true;
  }
  EXPECT_EQ(activeInternetEvidence(rt, kNetworkEvidenceWindow, now),
            (std::vector<std::string>{"DX Cluster", "NOAA SWPC"}));
}

// A contact stamped by the real clock counts at once; kept apart from the fixed moment above, whose
// two-minute edge the real clock would cross while the test runs.
TEST(NetworkEvidence, ATouchCountsAtOnce) {
  appRuntime rt("integration", defaultConfig(), "");
  touchInternetService(rt, "updates");
  // A single touch of "updates" yields two entries, because the general probe entry appears beside
  // the service's own.
  EXPECT_EQ(activeInternetEvidence(rt, kNetworkEvidenceWindow),
            (std::vector<std::string>{"Internet probe", "Update service"}));
}

TEST(Connectivity, OfflineDropsTheCluster) {
  appRuntime rt("integration", defaultConfig(), "");
  {
    std::unique_lock lock(rt.mu);
    rt.clusterConnected = true;
    rt.clusterLoginState = "logged_in";
  }
  // A reason made of spaces leaves the error empty; the second call shows that a real reason is
  // stored even when the cluster is already offline.
  markInternetOffline(rt, "   ");
  EXPECT_FALSE(rt.clusterConnected);
  EXPECT_EQ(rt.clusterLoginState, "offline");
  EXPECT_EQ(rt.clusterLastError, "");
  markInternetOffline(rt, "Connectivity check: Connection timed out");
  EXPECT_EQ(rt.clusterLastError, "Connectivity check: Connection timed out");
}

// Waits (up to a generous bound) for a condition another thread makes true.
template <class F>
bool eventually(F condition) {
  // The condition is tested before the clock, so one that already holds returns at once. After 20
  // seconds the result is false, which makes a test fail instead of hang.
  auto until = steady_clock::now() + seconds(20);
  while (!condition()) {
    if (steady_clock::now() > until) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// A service that never answers and a browser request that goes away: the probes stop, the connections
// close, and nothing is recorded about the internet.
TEST(Cancellation, ClosedBrowserRequestStopsTheProbes) {
  testing::HangingListener silent;
  appRuntime rt("integration", defaultConfig(), "");
  std::vector<ProbeTarget> probes = {
      {"Connectivity check", silent.base() + "/connecttest.txt", "Microsoft Connect Test"},
      {"IANA HTTPS", silent.base() + "/help/example-domains", "Example Domains"},
      {"NOAA SWPC", silent.base() + "/products/summary/10cm-flux.json", "\"flux\""}};
  std::atomic<bool> gone{false};
  // Waiting for all three connections puts every probe in flight before the browser leaves. If
  // they never arrive, the wait gives up and the flag is still set, so the check can end. The
  // jthread is declared after the listener and the flag, so it is joined before either is
  // destroyed.
  std::jthread browser([&] {
    eventually([&] { return silent.accepted() == 3; });
    gone = true;
  });
  auto reply = checkConnectivity(rt, probes, [&] { return gone.load(); });
  EXPECT_EQ(reply["online"], false);
  for (const auto& p : reply["probes"]) EXPECT_EQ(p["error"], "request cancelled");
  EXPECT_TRUE(eventually([&] { return silent.closedByPeer() == 3; }));
  std::shared_lock lock(rt.mu);
  EXPECT_TRUE(rt.events.empty());
  // markInternetOffline would have left "offline" here, so an empty state shows that a cancelled
  // check is not taken for a lost connection.
  EXPECT_EQ(rt.clusterLoginState, "");
}

TEST(Cancellation, ClosedBrowserRequestStopsTheGeocoder) {
  testing::HangingListener silent;
  testing::TempHome home;
  home.set("LUMIVAR_NOMINATIM_URL", silent.base());  // read once per process; no other test asks for it
  appConfig cfg = defaultConfig();
  cfg.Modules["geocoding"].Enabled = true;
  appRuntime rt("integration", cfg, "");
  // Shared ownership lets the request and the browser thread hold the same flag.
  auto gone = std::make_shared<std::atomic<bool>>(false);
  HttpRequest req;
  req.method = "GET";
  req.query.emplace("q", "Atlantis");
  req.clientGone = gone;
  std::jthread browser([&] {
    eventually([&] { return silent.accepted() == 1; });
    *gone = true;
  });
  HttpResponse res;
  handleGeocode(rt, req, res);
  // Cancellation surfaces as a failed lookup with its own reason, not as a place that was not
  // found.
  EXPECT_EQ(res.status, 502);
  EXPECT_EQ(res.body, "Location lookup failed: request cancelled\n");
  EXPECT_TRUE(eventually([&] { return silent.closedByPeer() == 1; }));
}

}  // namespace
}  // namespace lumivar
