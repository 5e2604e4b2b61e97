// Logins, lookups and the provider status against the callbook stand-ins on 127.0.0.1.
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "callbook/callbook_endpoints.hpp"
#include "callbook/callbook_lookup.hpp"
#include "callbook/callbook_sessions.hpp"
#include "common/clock.hpp"
#include "server/app_runtime.hpp"
#include "services/connectivity.hpp"
#include "support/callbook_test_services.hpp"

namespace lumivar {
namespace {

using json = nlohmann::json;
using Handler = void (*)(appRuntime&, const HttpRequest&, HttpResponse&);

// The grid ends in lower case so that a lookup can show it being raised to FN31PR. Latitude,
// longitude and geoloc are all filled, which makes this a complete record.
const char* const kQRZRecord =
    "<call>K1ABC</call><fname>Pat</fname><name>Smith</name><addr2>Hartford</addr2><state>CT</state>"
    "<country>United States</country><grid>FN31pr</grid><lat>41.76</lat><lon>-72.68</lon><geoloc>user</geoloc>";
// Has no adr_name and no coordinates, so a lookup takes the name from the nick and the position
// from the grid.
const char* const kHamQTHRecord =
    "<callsign>OK7MT</callsign><nick>Petr</nick><qth>Neratovice</qth><country>Czech Republic</country>"
    "<grid>JO70GG</grid>";

// The QRZ user name is padded and its password holds an ampersand and a space, so the login
// request shows both the trimming and the form encoding. Both modules and the automatic lookup are
// on; the tests switch off what they need to.
appConfig callbookConfig() {
  appConfig c = defaultConfig();
  c.Modules["qrz"].Enabled = true;
  c.Modules["hamqth"].Enabled = true;
  c.QRZUsername = " K1ABC ";
  c.QRZPassword = "hunter2&qrz secret";
  c.HamQTHUsername = "OK7MT";
  c.HamQTHPassword = "petr's hamqth pass";
  c.AutoCallbookLookup = true;
  return c;
}

struct Fixture {
  testing::HttpStandin& standin = testing::callbookStandin();
  // The comma expression exists for its first half: it runs reset() in the middle of member
  // initialisation, and the stored true has no further use.
  bool fresh = (standin.reset(), true);
  testing::FakeQRZ qrz{standin};
  testing::FakeHamQTH hamqth{standin};
  appRuntime rt{"integration", callbookConfig(), ""};

  // Runs a handler directly, without a server in between. Each call gets its own request and
  // response, so nothing carries over except the runtime's state.
  HttpResponse call(Handler handler, const std::string& method, const std::multimap<std::string, std::string>& query) {
    HttpRequest req;
    req.method = method;
    req.query = query;
    HttpResponse res;
    handler(rt, req, res);
    return res;
  }
  json status(const std::string& key) { return providerStatusToJSON(providerStatusCopy(rt, key)); }
  /** Every text the operator or a log could see must be free of the passwords and session tokens. */
  void expectNoSecrets(const std::string& text) {
    // Looks for fragments instead of whole values. The QRZ fragment begins both the right and the
    // wrong password used in these tests, so it finds either one, and also a copy whose later
    // characters are encoded.
    for (std::string secret :
         {std::string("hunter2"), std::string("hamqth pass"), std::string("qrzkey"), std::string("09b0ae90050be03c")}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
    }
  }
};

// Follows one key through connect, a second connect and a forced test. The service name may be
// padded and in any case. The login count tells the cache from a fresh login: it stays at 1 after
// the second connect and becomes 2 after the test.
TEST(CallbookSessions, QRZLoginIsCachedAndConnectReusesIt) {
  Fixture f;
  auto res = f.call(handleCallbookConnect, "POST", {{"service", " QRZ "}});
  ASSERT_EQ(res.status, 200) << res.body;
  auto body = json::parse(res.body);
  EXPECT_EQ(body["session_ready"], true);
  // The whole object is compared, so an unexpected member, such as a last error after a good
  // login, would fail too.
  EXPECT_EQ(body["status"], json::parse(R"({"account_status":"Authenticated","connected":true,"last_message":"Welcome",
      "lookup_count":"17","provider":"QRZ XML","server_time":"Sun Aug 16 03:51:47 2024",
      "subscription_expires":"Wed Jan 1 12:34:03 2025","username":"K1ABC"})"));
  // The documented query: keys in alphabetical order, every value form-encoded.
  auto requests = f.standin.requests();
  ASSERT_EQ(requests.size(), 1u);
  // Checks the raw target, because decoded parameters would hide how the ampersand, the space and
  // the slash were encoded.
  EXPECT_EQ(requests[0].target,
            "/xml/current/?agent=ORVEX+Lumivar%2FBeta+v1.3.74&password=hunter2%26qrz+secret&username=K1ABC");

  // A cached key: connect sends nothing; a test always logs in again.
  EXPECT_EQ(f.call(handleCallbookConnect, "POST", {{"service", "qrz"}}).status, 200);
  EXPECT_EQ(f.qrz.logins(), 1);
  // The changed subscription text shows only after another login, since the account status is
  // written there and not when a cached key is returned.
  f.qrz.subExp = "non-subscriber";
  res = f.call(handleCallbookTest, "POST", {{"service", "qrz"}});
  ASSERT_EQ(res.status, 200);
  EXPECT_FALSE(json::parse(res.body).contains("session_ready"));
  EXPECT_EQ(json::parse(res.body)["status"]["account_status"], "Non-subscriber / limited XML data");
  EXPECT_EQ(f.qrz.logins(), 2);
  // lastContact belongs to the state guarded by rt.mu, so even a test reads it under the lock.
  std::shared_lock lock(f.rt.mu);
  EXPECT_TRUE(f.rt.lastContact.count("qrz"));
}

TEST(CallbookSessions, WrongPasswordKeepsTheEarlierKeyAndShowsNoSecret) {
  Fixture f;
  f.qrz.records["K1ABC"] = kQRZRecord;
  // Puts a valid key into the cache before the password is spoilt.
  ASSERT_TRUE(ensureQRZSession(f.rt, false));
  {
    // The braces end the exclusive lock before the handler runs, because the login copies its
    // credentials under the same mutex.
    std::unique_lock lock(f.rt.mu);
    f.rt.cfg.QRZPassword = "hunter2-wrong";
  }
  auto res = f.call(handleCallbookTest, "POST", {{"service", "qrz"}});
  EXPECT_EQ(res.status, 502);
  EXPECT_EQ(res.body, "QRZ login failed: Username/password incorrect\n");
  auto status = f.status("qrz");
  EXPECT_EQ(status["connected"], false);
  EXPECT_EQ(status["last_error"], "QRZ login failed: Username/password incorrect");
  f.expectNoSecrets(res.body + status.dump());
  // The key from before still serves lookups, which mark the provider connected again.
  auto found = lookupQRZ(f.rt, "K1ABC");
  ASSERT_TRUE(found) << found.message();
  EXPECT_EQ(f.status("qrz")["connected"], true);
  // The first login and the refused one; the lookup used the stored key and added none.
  EXPECT_EQ(f.qrz.logins(), 2);
}

// A missing credential is refused locally, which the zero login count proves, while a wrong
// password travels to the service and comes back as its error text. The user name is recorded in
// the status in both cases.
TEST(CallbookSessions, MissingCredentialsAndRefusedLoginsOfBothProviders) {
  Fixture f;
  {
    std::unique_lock lock(f.rt.mu);
    f.rt.cfg.QRZPassword.clear();
    f.rt.cfg.HamQTHUsername = "OK7MT";
    f.rt.cfg.HamQTHPassword = "petr's hamqth pass, wrong";
  }
  auto qrz = ensureQRZSession(f.rt, false);
  EXPECT_EQ(qrz.message(), "QRZ XML credentials are not configured");
  EXPECT_EQ(f.status("qrz")["username"], "K1ABC");
  EXPECT_EQ(f.qrz.logins(), 0);
  auto ham = f.call(handleCallbookConnect, "POST", {{"service", "HamQTH"}});
  EXPECT_EQ(ham.status, 502);
  EXPECT_EQ(ham.body, "HamQTH login failed: Wrong user name or password\n");
  EXPECT_EQ(f.status("hamqth")["last_error"], "HamQTH login failed: Wrong user name or password");
  {
    std::unique_lock lock(f.rt.mu);
    f.rt.cfg.HamQTHUsername = "  ";
  }
  // The user name holds only spaces, so it is empty after trimming and counts as not configured.
  // Force makes the function look at the credentials again instead of the cache.
  EXPECT_EQ(ensureHamQTHSession(f.rt, true).message(), "HamQTH credentials are not configured");
}

TEST(CallbookSessions, HamQTHSessionIsRenewedOnceItIsOlderThan55Minutes) {
  Fixture f;
  f.hamqth.records["OK7MT"] = kHamQTHRecord;
  // Taken before the login, this gives the lower bound for the expiry shown later.
  auto before = std::chrono::system_clock::now();
  ASSERT_TRUE(lookupHamQTH(f.rt, "OK7MT"));
  ASSERT_TRUE(lookupHamQTH(f.rt, "OK7MT"));
  EXPECT_EQ(f.hamqth.logins(), 1);
  auto status = f.status("hamqth");
  // The lookup's own message has replaced the one written at login.
  EXPECT_EQ(status["last_message"], "Lookup successful");
  // The expiry shown is 55 minutes after the login.
  auto shown = status["session_expires"].get<std::string>();
  // RFC 3339 times in UTC and in one format sort as text in time order, so plain string comparison
  // is enough. The lower bound is one second short of the 3300, which leaves room for rounding.
  EXPECT_GE(shown, rfc3339UTC(before + std::chrono::seconds(3299)));
  EXPECT_LE(shown, rfc3339UTC(std::chrono::system_clock::now() + std::chrono::seconds(3300)));
  {
    // 56 minutes after the login.
    std::lock_guard lock(f.rt.callbookMu);
    // Moves the expiry back instead of waiting: about 55 minutes ahead minus 56 is one minute ago,
    // so the next lookup finds the id too old.
    f.rt.hamqthSessionUntil -= std::chrono::minutes(56);
  }
  ASSERT_TRUE(lookupHamQTH(f.rt, "OK7MT"));
  EXPECT_EQ(f.hamqth.logins(), 2);
  // A session the service forgot is renewed once, inside the lookup.
  f.hamqth.expireIds();
  // Here the local time limit still holds, and it is the service that refuses the id. The lookup
  // has to notice the error, force a login and ask again, which makes the third login.
  ASSERT_TRUE(lookupHamQTH(f.rt, "OK7MT"));
  EXPECT_EQ(f.hamqth.logins(), 3);
}

// First the renewal succeeds, then it meets a service that rejects every key. The second half
// proves that the retry is bounded: without a limit the lookup would alternate between login and
// refusal for ever.
TEST(CallbookLookup, ATimedOutQRZSessionIsRenewedOnceAndNoMore) {
  Fixture f;
  f.qrz.records["K1ABC"] = kQRZRecord;
  ASSERT_TRUE(lookupQRZ(f.rt, "K1ABC"));
  f.qrz.expireKeys();
  // The first login was made by the lookup above and the second by this one, after the old key was
  // refused.
  auto found = lookupQRZ(f.rt, "K1ABC");
  ASSERT_TRUE(found) << found.message();
  EXPECT_EQ((*found)["grid"], "FN31PR");
  EXPECT_EQ(f.qrz.logins(), 2);

  // Clears the recorded requests, so the count of three below covers only the refused lookup. The
  // runtime keeps its key, which is why that lookup starts with a query and not with a login.
  f.standin.reset();
  testing::FakeQRZ refusing(f.standin);  // a service that times every session out, with fresh counters
  refusing.alwaysTimeout = true;
  auto refused = lookupQRZ(f.rt, "K1ABC");
  EXPECT_EQ(refused.message(), "Session Timeout");
  // The lookup, the forced login, the lookup again with the new key: no third attempt.
  auto requests = f.standin.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(refusing.logins(), 1);
  // A lookup carries the session key as "s" and a login carries the user name, so these parameters
  // show the order of the three requests.
  EXPECT_FALSE(requests[0].param("s").empty());
  EXPECT_EQ(requests[1].param("username"), "K1ABC");
  EXPECT_FALSE(requests[2].param("s").empty());
  // The last attempt must use the key from the forced login; sending the old one again would make
  // the renewal pointless.
  EXPECT_NE(requests[2].param("s"), requests[0].param("s"));
  auto status = f.status("qrz");
  EXPECT_EQ(status["last_error"], "Session Timeout");
  f.expectNoSecrets(status.dump());
}

TEST(CallbookLookup, PortableCallsFallBackToTheBaseCallAndListEveryFailure) {
  Fixture f;
  f.qrz.records["K1ABC"] = kQRZRecord;
  // The input is in lower case, and the requested call comes back in upper case. DL/K1ABC/P is
  // unknown to the fake, so the next form, K1ABC, answers and the fallback is reported.
  auto found = lookupCallbookProvider(f.rt, "qrz", "dl/k1abc/p");
  ASSERT_TRUE(found) << found.message();
  EXPECT_EQ((*found)["requested_callsign"], "DL/K1ABC/P");
  EXPECT_EQ((*found)["lookup_callsign"], "K1ABC");
  EXPECT_EQ((*found)["portable_fallback_used"], true);
  // The call is form-encoded in the query.
  EXPECT_EQ(f.standin.countWith("callsign", "DL/K1ABC/P"), 1u);
  // countWith matches the decoded value, so the encoding itself is checked on the raw target,
  // where each slash must appear as %2F.
  bool encoded = false;
  for (const auto& r : f.standin.requests())
    encoded |= r.target.find("callsign=DL%2FK1ABC%2FP&s=") != std::string::npos;
  EXPECT_TRUE(encoded);

  auto plain = lookupCallbookProvider(f.rt, "qrz", "K1ABC");
  ASSERT_TRUE(plain);
  EXPECT_EQ((*plain)["portable_fallback_used"], false);

  f.hamqth.records["OK7MT"] = kHamQTHRecord;
  auto missing = lookupCallbookProvider(f.rt, "hamqth", "VP2E/K9XYZ");
  // Each form adds its own "call: error" text in the order tried. VP2E is among them because it
  // has both a letter and a digit.
  EXPECT_EQ(missing.message(), "VP2E/K9XYZ: Callsign not found; VP2E: Callsign not found; K9XYZ: Callsign not found");
  // The status keeps the bare error of the last attempt, without the call in front and without the
  // joined list.
  EXPECT_EQ(f.status("hamqth")["last_error"], "Callsign not found");
  EXPECT_EQ(f.status("hamqth")["connected"], true) << "a lookup error leaves the session alone";
}

// The record has no grid, coordinates or geoloc, so the grading falls to its last line and the
// lookup still succeeds. The grid member is present but empty, and the account status comes from
// the login's subscription text.
TEST(CallbookLookup, SubscriptionLimitedRecordsAreStillAnswers) {
  Fixture f;
  f.qrz.subExp = "non-subscriber";
  f.qrz.records["G4XYZ"] =
      "<call>G4XYZ</call><fname>Sam</fname><name>Jones</name><addr2>Leeds</addr2>"
      "<country>England</country>";
  auto found = lookupQRZ(f.rt, "G4XYZ");
  ASSERT_TRUE(found) << found.message();
  EXPECT_EQ((*found)["location_accuracy"], "Demographic text only");
  EXPECT_EQ((*found)["location_source"], "QRZ Demographic text only");
  EXPECT_EQ((*found)["grid"], "");
  EXPECT_EQ(f.status("qrz")["account_status"], "Non-subscriber / limited XML data");
}

TEST(CallbookLookup, BrokenRepliesAreErrorsThatNameNoSecret) {
  Fixture f;
  // Logs in first, so the lookups below start with a cached key and the broken reply meets a
  // lookup and not a login.
  ASSERT_TRUE(ensureQRZSession(f.rt, false));
  // 4u << 20 is 4194304 bytes, exactly 4 MiB; ten more characters and the tags put the reply over
  // the limit.
  std::string big = "<QRZDatabase><Session><Error>" + std::string((4u << 20) + 10, 'x') + "</Error></Session>";
  // Each row pairs a reply with the beginning of its error. The last page is well-formed and
  // therefore parses, but it has no Callsign element, so it reads as a call that was not found.
  const std::pair<testing::HttpStandin::Reply, std::string> cases[] = {
      {{200, "<QRZDatabase><Session><Error>broken"}, "malformed XML: "},
      {{200, big}, "malformed XML: reply larger than 4 MiB"},
      {{500, "<html>oops</html>"}, "HTTP 500"},
      {{200, "<!DOCTYPE html><html><body>captive portal</body></html>"}, "Callsign not found"},
  };
  for (const auto& [reply, error] : cases) {
    // The reply is captured by value, so the route owns its copy after this round of the loop has
    // ended.
    f.standin.route("/xml/current/", [reply](const testing::HttpStandin::Request&) { return reply; });
    auto r = lookupQRZ(f.rt, "K1ABC");
    ASSERT_FALSE(r);
    // Only the beginning is compared, because the parser's own detail follows "malformed XML: ".
    EXPECT_EQ(r.message().substr(0, error.size()), error);
    EXPECT_EQ(f.status("qrz")["last_error"], r.message());
    f.expectNoSecrets(r.message());
  }
  // The same replies to a login.
  for (const auto& [reply, error] : cases) {
    f.standin.route("/xml/current/", [reply](const testing::HttpStandin::Request&) { return reply; });
    // Without force the key from the start of the test would be returned and no reply would be
    // read.
    auto r = ensureQRZSession(f.rt, true);
    ASSERT_FALSE(r);
    f.expectNoSecrets(r.message() + f.status("qrz").dump());
  }
  // This is the text of the last row: the page parsed, but it had no session key and no error of
  // its own.
  EXPECT_EQ(f.status("qrz")["last_error"], "QRZ login failed: no session key in the reply");
}

// Works through the automatic order, a disabled provider, and then the switch for automatic
// lookups. The configuration changes build on each other, so the later cases depend on QRZ being
// off and on its place at the head of the preference.
TEST(CallbookLookup, AutomaticModeFollowsThePreferenceAndTheSwitches) {
  Fixture f;
  f.qrz.records["K1ABC"] = kQRZRecord;
  // Default preference: HamQTH first; it fails, QRZ answers.
  auto a = lookupCallbook(f.rt, "k1abc", "", false);
  ASSERT_EQ(a.status, 200) << a.error;
  EXPECT_EQ(a.body["selected_provider"], "qrz");
  // Dumping and parsing again turns the ordered object into one that ignores the order of its
  // members, so only the attempts themselves and their sequence count.
  EXPECT_EQ(json::parse(a.body["provider_attempts"].dump()), json::parse(R"([{"status":"failed","provider":"hamqth",
      "error":"K1ABC: Callsign not found"},{"status":"success","provider":"qrz"}])"));
  {
    std::unique_lock lock(f.rt.mu);
    // The preference is padded and in upper case and must still be recognised. QRZ therefore heads
    // the error text, even though it is disabled and was not asked.
    f.rt.cfg.PreferredCallbook = " QRZ ";
    f.rt.cfg.Modules["qrz"].Enabled = false;
  }
  a = lookupCallbook(f.rt, "K1ABC", "AUTO", false);
  EXPECT_EQ(a.status, 502);
  EXPECT_EQ(a.error, "QRZ: disabled; HAMQTH: K1ABC: Callsign not found");

  {
    std::unique_lock lock(f.rt.mu);
    f.rt.cfg.AutoCallbookLookup = false;
  }
  // The blank call is refused with 400 although QRZ is also disabled, so the call is checked
  // before the module. A named service passes with the switch off: the hamqth row gets as far as
  // the service and fails there with 502.
  const std::tuple<const char*, const char*, bool, int, const char*> cases[] = {
      {"K1ABC", "auto", false, 403, "Automatic callsign lookup is disabled"},
      {"K1ABC", "", false, 403, "Automatic callsign lookup is disabled"},
      {"  ", "qrz", true, 400, "Callsign required"},
      {"K1ABC", "qrz", true, 403, "QRZ is disabled"},
      {"K1ABC", "callbook", true, 400, "Choose auto, qrz, or hamqth"},
      {"K1ABC", "hamqth", false, 502, "K1ABC: Callsign not found"},
  };
  for (const auto& [call, service, fresh, status, error] : cases) {
    auto r = lookupCallbook(f.rt, call, service, fresh);
    EXPECT_EQ(r.status, status) << call << "/" << service;
    EXPECT_EQ(r.error, error) << call << "/" << service;
  }
  // An operator's request passes the switch.
  EXPECT_EQ(lookupCallbook(f.rt, "K1ABC", "auto", true).status, 502);
}

// The rows also fix the order of the checks: a GET for the disabled QRZ gives 405 and not 403, so
// the method is looked at first. The empty request list at the end shows that no refusal reached a
// service.
TEST(CallbookEndpoints, RefusalsComeBeforeAnyRequest) {
  Fixture f;
  {
    std::unique_lock lock(f.rt.mu);
    f.rt.cfg.Modules["qrz"].Enabled = false;
  }
  const std::tuple<Handler, const char*, const char*, int, const char*> cases[] = {
      {handleCallbookConnect, "GET", "qrz", 405, "POST required"},
      {handleCallbookConnect, "POST", "callbook", 400, "Choose qrz or hamqth"},
      {handleCallbookConnect, "POST", "qrz", 403, "QRZ is disabled"},
      {handleCallbookTest, "POST", "", 400, "Choose qrz or hamqth"},
      {handleCallbookStatus, "POST", "", 405, "GET required"},
      {handleCallbookSessionClear, "GET", "all", 405, "POST required"},
      {handleCallbookSessionClear, "POST", "both", 400, "Choose qrz, hamqth, or all"},
  };
  for (const auto& [handler, method, service, status, text] : cases) {
    auto res = f.call(handler, method, {{"service", service}});
    EXPECT_EQ(res.status, status) << method << " " << service;
    EXPECT_EQ(res.body, std::string(text) + "\n") << method << " " << service;
  }
  EXPECT_TRUE(f.standin.requests().empty());
  // Safe Mode switches every module off for the run.
  appRuntime safe("safe", callbookConfig(), "");
  HttpRequest req;
  req.method = "POST";
  req.query = {{"service", "hamqth"}};
  HttpResponse res;
  // Called directly because the fixture's helper passes its own runtime, and this case needs the
  // one in Safe Mode. The configuration enables the module, so the refusal comes from the mode.
  handleCallbookConnect(safe, req, res);
  EXPECT_EQ(res.body, "HAMQTH is disabled\n");
}

// Eight threads start with no key. One logs in while the others wait on the auth lock, and those
// then find the key in the cache, so the service sees a single login.
TEST(CallbookSessions, ConcurrentLookupsShareOneLogin) {
  Fixture f;
  f.qrz.records["K1ABC"] = kQRZRecord;
  std::atomic<int> found{0};
  {
    // The jthreads join when this block ends, so the count is final before it is checked.
    std::vector<std::jthread> lookups;
    for (int i = 0; i < 8; ++i) lookups.emplace_back([&] { found += lookupQRZ(f.rt, "K1ABC") ? 1 : 0; });
  }
  EXPECT_EQ(found, 8);
  EXPECT_EQ(f.qrz.logins(), 1);
}

// Loses the sessions in two ways, by going offline and by the operator's clear, and logs in again
// after each. The QRZ login count goes 1, 2, 3, which proves that the key was really dropped and
// not merely shown as disconnected.
TEST(CallbookSessions, OfflineAndClearForgetEverySession) {
  Fixture f;
  ASSERT_TRUE(ensureQRZSession(f.rt, false));
  ASSERT_TRUE(ensureHamQTHSession(f.rt, false));
  markInternetOffline(f.rt, "Connectivity check: Connection timed out");
  for (const char* key : {"qrz", "hamqth"}) {
    EXPECT_EQ(f.status(key)["connected"], false);
    EXPECT_EQ(f.status(key)["last_error"], "Connectivity check: Connection timed out");
  }
  {
    // The session fields are guarded by callbookMu. The block releases it before the next logins,
    // which take it themselves.
    std::lock_guard lock(f.rt.callbookMu);
    EXPECT_EQ(f.rt.qrzSessionKey, "");
    EXPECT_EQ(f.rt.hamqthSessionID, "");
  }
  ASSERT_TRUE(ensureQRZSession(f.rt, false));
  ASSERT_TRUE(ensureHamQTHSession(f.rt, false));
  EXPECT_EQ(f.qrz.logins(), 2);
  // A service name of spaces clears both providers, and the reply gives it back trimmed.
  auto res = f.call(handleCallbookSessionClear, "POST", {{"service", "  "}});
  EXPECT_EQ(json::parse(res.body), json::parse(R"({"ok":true,"service":""})"));
  for (const char* key : {"qrz", "hamqth"}) {
    EXPECT_EQ(f.status(key)["connected"], false);
    EXPECT_EQ(f.status(key)["last_message"], "Session cleared by operator");
    // A cleared expiry is left out of the JSON altogether, not shown as an empty text.
    EXPECT_FALSE(f.status(key).contains("session_expires"));
  }
  res = f.call(handleCallbookStatus, "GET", {});
  auto body = json::parse(res.body);
  EXPECT_EQ(body["current_version"], "1.3.74");
  EXPECT_EQ(body["providers"]["hamqth"]["provider"], "HamQTH");
  f.expectNoSecrets(res.body);
  ASSERT_TRUE(ensureQRZSession(f.rt, false));
  EXPECT_EQ(f.qrz.logins(), 3);
}

// Polls a condition another thread makes true, up to a generous bound.
template <class F>
bool waitFor(F condition) {
  // The steady clock keeps the bound right even if the system time is changed during the wait.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    // Running out of time is reported as false, so a caller that relies on the condition has to
    // check the result.
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A browser request that goes away while the service is silent: the lookup stops, and the status does
// not blame the account for it.
TEST(CallbookLookup, AClosedBrowserRequestStopsTheLookup) {
  Fixture f;
  // The route below runs on another thread and uses these locals by reference, so the test must
  // not return before that handler has finished with them.
  std::mutex mu;
  std::condition_variable cv;
  bool release = false;
  std::atomic<bool> arrived{false};
  std::atomic<bool> finished{false};
  f.standin.route("/xml/current/", [&](const testing::HttpStandin::Request&) {
    arrived = true;
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return release; });
    // Unlocked before "finished" is set, because after that the test may return and destroy the
    // mutex.
    lock.unlock();
    testing::HttpStandin::Reply reply{200, "<QRZDatabase/>"};
    finished = true;  // nothing of this test is touched after this
    return reply;
  });
  std::atomic<bool> gone{false};
  std::jthread browser([&] {
    // Waits until the request has reached the service, so the cancellation falls in the middle of
    // the exchange and not before it starts.
    waitFor([&] { return arrived.load(); });
    gone = true;
  });
  FetchControl control;
  control.cancelled = [&] { return gone.load(); };
  auto r = lookupQRZ(f.rt, "K1ABC", control);
  EXPECT_EQ(r.message(), "request cancelled");
  // The login was under way when the caller left, and ensureQRZSession returns a cancelled request
  // without recording it as a failed login.
  EXPECT_FALSE(f.status("qrz").contains("last_error"));
  {
    std::lock_guard lock(mu);
    // Set under the mutex that the handler waits with, so the change cannot slip in between its
    // check and its sleep and be missed.
    release = true;
  }
  cv.notify_all();
  // Holds the test open until the handler has passed its last use of the locals above.
  EXPECT_TRUE(waitFor([&] { return finished.load(); }));
}

}  // namespace
}  // namespace lumivar
