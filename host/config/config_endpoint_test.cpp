/*
 * Drives the configuration handler with hand-built requests, without a network, and checks the
 * reply, the live configuration in the runtime and the file on disk against each other. A typical
 * test takes the GET body, edits a few members, posts it back and then reads the result through
 * loadConfig. That round trip matters because the GET body leaves out secrets, so a post of it
 * shows what the carry-over restores. The last two tests call the pure comparison, message and
 * address functions directly, with no runtime.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <shared_mutex>

#include "config/config_changes.hpp"
#include "config/config_endpoint.hpp"
#include "config/config_file.hpp"
#include "server/app_runtime.hpp"
#include "support/temp_home.hpp"

namespace lumivar {
namespace {

using json = nlohmann::json;

// Member order matters: path is built from home, and rt is constructed from path, so home must be
// declared first. Destruction runs the other way round, so the folder object outlives the runtime
// that writes into it. The default mode is "integration"; "safe" is passed to test Safe Mode.
struct Fixture {
  testing::TempHome home;
  std::string path = home.path("appdata/ORVEXLumivar/integration-config.json");
  appRuntime rt;
  explicit Fixture(appConfig cfg = defaultConfig(), const std::string& mode = "integration") : rt(mode, cfg, path) {}

  // Runs one request through the handler synchronously and returns the reply. The JSON
  // Content-Type is set on every call, GET included, because a POST without it is refused before
  // its body is decoded.
  HttpResponse call(const std::string& method, const std::string& body = "") {
    HttpRequest req;
    req.method = method;
    req.body = body;
    req.setHeader("Content-Type", "application/json");
    HttpResponse res;
    handleConfig(rt, req, res);
    return res;
  }
  json get() { return json::parse(call("GET").body); }
  // Returns the raw file, so a test can look for text that loadConfig would already have decoded.
  // A file that does not exist reads as an empty string, so a check that some text is absent also
  // passes when nothing was saved.
  std::string fileText() {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// Only the QRZ password has its remember flag set. The cluster and HamQTH passwords exist in
// memory alone, which lets the tests tell a password carried over in the live copy from one that
// also reaches the disk.
appConfig withSecrets() {
  appConfig c = defaultConfig();
  c.LANAuthToken = "station-secret";
  c.QRZUsername = "K1ABC";
  c.QRZPassword = "qrz-secret";
  c.RememberQRZPassword = true;
  c.QRZPasswordProtected = "dpapi:stored-qrz";
  c.QRZPasswordSaved = true;
  c.DXClusterPassword = "dx-secret";
  c.DXClusterLoginName = "K1ABC-2";
  c.HamQTHPassword = "hamqth-secret";
  return c;
}

TEST(ConfigEndpoint, GetHoldsNoPasswordProtectedFormOrToken) {
  Fixture f(withSecrets());
  auto res = f.call("GET");
  ASSERT_EQ(res.status, 200);
  // The whole body is searched for the values, so a secret appearing under an unexpected key is
  // caught too. "stored-qrz" is part of the protected form, which must stay out just like the
  // plain password.
  for (const char* secret : {"station-secret", "qrz-secret", "dx-secret", "hamqth-secret", "stored-qrz"}) {
    EXPECT_EQ(res.body.find(secret), std::string::npos) << secret;
  }
  json body = json::parse(res.body);
  for (const char* key : {"lan_auth_token", "qrz_password", "qrz_password_protected", "dx_cluster_password",
                          "dx_cluster_password_protected", "hamqth_password", "hamqth_password_protected"}) {
    EXPECT_FALSE(body.contains(key)) << key;
  }
  EXPECT_EQ(body["lan_auth_token_saved"], true);
  EXPECT_EQ(body["qrz_password_saved"], true);
  EXPECT_EQ(body["qrz_username"], "K1ABC");
  // The token's flag takes the token's place in the member order.
  std::string text = res.body;
  EXPECT_LT(text.find("auto_connect_on_start"), text.find("lan_auth_token_saved"));
  EXPECT_LT(text.find("lan_auth_token_saved"), text.find("\"modules\""));
  EXPECT_EQ(f.call("PUT").status, 405);
  EXPECT_EQ(f.call("PUT").body, "GET or POST required\n");
}

TEST(ConfigEndpoint, ValidationFailuresLeaveTheLiveConfigurationAlone) {
  // Each row is a body and the error text expected for it, without the newline that ends the
  // reply. Members a row leaves out decode to 0, false or empty and must not raise an error of
  // their own: {"gps_baud":4801} leaves the port at 0, yet the reply has to be about the baud
  // rate.
  const std::pair<std::string, std::string> cases[] = {
      {"{", "Invalid configuration"},
      {R"({"port":"17835"})", "Invalid configuration"},
      {"[1,2]", "Invalid configuration"},
      {"null", "Invalid configuration"},
      {"17835", "Invalid configuration"},
      {std::string(200, '[') + std::string(200, ']'), "Invalid configuration"},
      {R"({"modules":{"wsjtx":{"enabled":true,"address":"0.0.0.0","port":2237}}})", kAllInterfaceRefused},
      {R"({"modules":{"n1mm":{"address":"::","port":12060}}})", kAllInterfaceRefused},
      {R"({"modules":{"wsjtx":{"address":"127.0.0.1","port":70000}}})", "Port of wsjtx must be 1-65535"},
      {R"({"port":-1})", "Server port must be 1024-65535"},
      {R"({"port":70000})", "Server port must be 1024-65535"},
      {R"({"port":80})", "Server port must be 1024-65535"},
      {R"({"dx_cluster_port":65536})", "DX cluster port must be 1-65535"},
      {R"({"bind_address":"0.0.0.0"})", kAllInterfaceRefused},
      {R"({"bind_address":"::"})", kAllInterfaceRefused},
      {R"({"bind_address":"[::]"})", kAllInterfaceRefused},
      {R"({"bind_address":" [0:0:0:0:0:0:0:0] "})", kAllInterfaceRefused},
      {R"({"bind_address":"::ffff:0.0.0.0"})", kAllInterfaceRefused},
      {R"({"gps_baud":4801})", "unsupported GPS baud rate"},
      {R"({"gps_stale_seconds":2})", "GPS stale threshold must be 3-300 seconds"},
      {R"({"gps_stale_seconds":301})", "GPS stale threshold must be 3-300 seconds"},
      {R"({"gps_port":"/etc/passwd"})", "/etc/passwd is not a serial device"},
      {R"({"gps_port":"COM0"})", "invalid COM port"},
  };
  // One fixture serves all the rows, so a refused body that still altered the live configuration
  // or wrote the file would show in the two checks after the loop.
  Fixture f;
  for (const auto& [body, message] : cases) {
    auto res = f.call("POST", body);
    EXPECT_EQ(res.status, 400) << body;
    EXPECT_EQ(res.body, message + "\n") << body;
  }
  EXPECT_EQ(f.rt.cfg, defaultConfig());
  EXPECT_FALSE(std::filesystem::exists(f.path));

  // Sent as something other than JSON, or larger than 1 MiB: the same refusal.
  HttpRequest plain;
  // The body itself is acceptable, so the missing Content-Type is what gets it refused.
  plain.method = "POST";
  plain.body = R"({"port":17836})";
  HttpResponse res;
  handleConfig(f.rt, plain, res);
  EXPECT_EQ(res.status, 400);
  // The JSON is well formed, so its size is the reason for the refusal: 1,048,576 letters plus 15
  // characters around them make 1,048,591 bytes, just over the limit.
  std::string huge = R"({"callsign":")" + std::string(kConfigBodyLimit, 'A') + R"("})";
  EXPECT_EQ(f.call("POST", huge).status, 400);
  EXPECT_EQ(f.rt.cfg, defaultConfig());
}

// The body names one member, so everything else in the new configuration comes from the
// carry-over, from a default filled in by validation, or from the empty value the decoder starts
// with. The checks below separate these three sources.
TEST(ConfigEndpoint, PortOnlyBodyCarriesOverWhatThePageNeverSends) {
  Fixture f(withSecrets());
  auto res = f.call("POST", R"({"port":17836})");
  ASSERT_EQ(res.status, 200) << res.body;
  json reply = json::parse(res.body);
  EXPECT_EQ(reply["ok"], true);
  EXPECT_EQ(reply["restart_required"], false);
  // The port alone counts as a bind change, although the address was emptied by the same body as
  // well.
  EXPECT_EQ(reply["bind_change_pending"], true);
  EXPECT_EQ(reply["browser_change_pending"], false);
  // The cluster settings changed (host and port emptied), but the module is off: nothing to reconnect.
  EXPECT_EQ(reply["cluster_reconnect_required"], false);
  const appConfig& live = f.rt.cfg;
  EXPECT_EQ(live.Port, 17836);
  EXPECT_EQ(live.Modules, knownModuleKeys());
  EXPECT_EQ(live.LANAuthToken, "station-secret");
  EXPECT_EQ(live.QRZPassword, "qrz-secret");
  EXPECT_EQ(live.DXClusterPassword, "dx-secret");
  EXPECT_EQ(live.HamQTHPassword, "hamqth-secret");
  EXPECT_EQ(live.DXClusterLoginName, "K1ABC-2");
  // Everything else is as submitted: empty or false, with the documented defaults for GPS.
  EXPECT_EQ(live.Callsign, "");
  EXPECT_FALSE(live.AutoConnectOnStart);
  EXPECT_EQ(live.GPSBaud, 4800);
  EXPECT_EQ(live.GPSStaleSeconds, 15);
  EXPECT_EQ(live.BrowserLaunchMode, "webview2");
  // The remember flag was not submitted, so the QRZ password is no longer saved.
  EXPECT_FALSE(live.QRZPasswordSaved);
  // A false password flag is left out of the GET body altogether, unlike lan_auth_token_saved,
  // which is sent even when it is false.
  EXPECT_FALSE(f.get().contains("qrz_password_saved"));
  EXPECT_EQ(f.fileText().find("qrz_password_protected"), std::string::npos);
}

// Posts what GET returned twice. The first post writes the file and settles the live copy; the
// second then compares equal settings, so its message must be the fixed opening alone and no
// change flag may be set. The secrets missing from the posted body must still be live afterwards.
TEST(ConfigEndpoint, SameSettingsAgainAddNothingToTheMessage) {
  Fixture f(withSecrets());
  json sent = f.get();
  ASSERT_EQ(f.call("POST", sent.dump()).status, 200);
  auto again = json::parse(f.call("POST", sent.dump()).body);
  EXPECT_EQ(again["message"], "Configuration saved and enabled services were applied immediately.");
  EXPECT_EQ(again["bind_change_pending"], false);
  EXPECT_EQ(again["browser_change_pending"], false);
  EXPECT_EQ(again["cluster_reconnect_required"], false);
  EXPECT_EQ(f.rt.cfg.LANAuthToken, "station-secret");
  EXPECT_EQ(f.rt.cfg.QRZPassword, "qrz-secret");
  // The station token and the remembered QRZ password are on disk only in protected form.
  std::string file = f.fileText();
  EXPECT_EQ(file.find("station-secret"), std::string::npos);
  EXPECT_EQ(file.find("qrz-secret"), std::string::npos);
  // The search text includes the space after the colon because the file is written indented, in
  // which form the JSON library puts a space there.
  EXPECT_NE(file.find("\"qrz_password_protected\": \"dpapi:"), std::string::npos);
  EXPECT_EQ(loadConfig(f.path).LANAuthToken, "station-secret");
  EXPECT_EQ(loadConfig(f.path).QRZPassword, "qrz-secret");
}

TEST(ConfigEndpoint, ChangedCallbookSettingsEndThatProvidersSession) {
  Fixture f(withSecrets());
  // Puts both providers into a signed-in state by hand. The lock ends with the lambda, so it is
  // not held while a request runs.
  auto holdSessions = [&f] {
    std::lock_guard lock(f.rt.callbookMu);
    f.rt.qrzSessionKey = "held-qrz-key";
    f.rt.hamqthSessionID = "held-hamqth-id";
    f.rt.callbookStatus["qrz"].Connected = true;
    f.rt.callbookStatus["hamqth"].Connected = true;
  };
  json sent = f.get();
  holdSessions();
  sent["modules"]["qrz"]["enabled"] = true;  // only the QRZ module's switch changes
  ASSERT_EQ(f.call("POST", sent.dump()).status, 200);
  {
    std::lock_guard lock(f.rt.callbookMu);
    EXPECT_EQ(f.rt.qrzSessionKey, "");
    EXPECT_FALSE(f.rt.callbookStatus["qrz"].Connected);
    EXPECT_EQ(f.rt.callbookStatus["qrz"].LastMessage, "Credentials or module settings changed");
    EXPECT_EQ(f.rt.hamqthSessionID, "held-hamqth-id");
  }
  // The same settings again, an empty password included, leave the sessions alone.
  holdSessions();
  // The posted body carries no password, but the carry-over fills it in before the comparison.
  // Comparing first would see the stored password as changed to empty and end the session on every
  // save.
  ASSERT_EQ(f.call("POST", sent.dump()).status, 200);
  std::lock_guard lock(f.rt.callbookMu);
  EXPECT_EQ(f.rt.qrzSessionKey, "held-qrz-key");
}

// Covers the two ways a token may change: the clear flag removes it, and a non-empty token
// replaces it. Both count as a bind change although address and port stay the same, so the reply
// says that network access was reapplied.
TEST(ConfigEndpoint, TokenIsClearedOnlyOnRequest) {
  Fixture f(withSecrets());
  json sent = f.get();
  sent["lan_auth_token_clear"] = true;
  auto reply = json::parse(f.call("POST", sent.dump()).body);
  EXPECT_EQ(reply["bind_change_pending"], true);
  EXPECT_EQ(f.rt.cfg.LANAuthToken, "");
  EXPECT_EQ(f.get()["lan_auth_token_saved"], false);
  // The flag has to go before the next post, which is meant to show a new token being taken
  // without it.
  sent.erase("lan_auth_token_clear");
  sent["lan_auth_token"] = "new-token";
  reply = json::parse(f.call("POST", sent.dump()).body);
  EXPECT_EQ(reply["bind_change_pending"], true);
  EXPECT_EQ(f.rt.cfg.LANAuthToken, "new-token");
  EXPECT_EQ(reply["message"],
            "Configuration saved and enabled services were applied immediately. Shack-network access was "
            "reapplied using the saved adapter, port, and token.");
}

TEST(ConfigEndpoint, ConnectorFailuresGoIntoTheMessage) {
  Fixture f;
  json sent = f.get();
  // An address this computer does not have (TEST-NET-1): the listener cannot bind it.
  sent["modules"]["wsjtx"] = {{"enabled", true}, {"address", "192.0.2.1"}, {"port", 2237}};
  auto res = f.call("POST", sent.dump());
  ASSERT_EQ(res.status, 200);
  // rfind with position 0 tests for a prefix. The text after the last colon is the system's own
  // bind error and differs between platforms, so it is not compared.
  EXPECT_EQ(json::parse(res.body)["message"].get<std::string>().rfind(
                "Configuration saved and enabled services were applied immediately. One or more optional connectors "
                "need attention: wsjtx: bind 192.0.2.1:2237: ",
                0),
            0u)
      << res.body;
  f.rt.closeAll();
}

// The same absent device is posted twice. With auto-connect off the name is stored, trimmed of its
// spaces, and nothing is reported. With it on, the changed GPS setting makes the handler apply the
// settings, and the failure joins the message while the save still succeeds. The machine running
// the test must not have this device.
TEST(ConfigEndpoint, UnpluggedReceiverIsSavedAndItsConnectFailureGoesIntoTheMessage) {
  Fixture f;
  json sent = f.get();
  sent["gps_port"] = " /dev/ttyUSB97 ";
  auto res = f.call("POST", sent.dump());
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(json::parse(res.body)["message"], "Configuration saved and enabled services were applied immediately.");
  EXPECT_EQ(loadConfig(f.path).GPSPort, "/dev/ttyUSB97");

  sent["gps_auto_connect"] = true;
  res = f.call("POST", sent.dump());
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(json::parse(res.body)["message"],
            "Configuration saved and enabled services were applied immediately. GPS needs attention: /dev/ttyUSB97 "
            "is not a serial device");
  EXPECT_TRUE(loadConfig(f.path).GPSAutoConnect);
  f.rt.closeAll();
}

// This path starts with a slash, does not exist and is not accepted as a port name, so the handler
// sets it aside and saves the rest. /etc/passwd, which does exist, gets a 400 instead. The test
// therefore needs the path to be absent.
TEST(ConfigEndpoint, AbsentGPSPortOutsideTheDeviceFolderDoesNotBlockTheOtherSettings) {
  Fixture f;
  json sent = f.get();
  sent["gps_port"] = "/tmp/lumivar-gps-unplugged-pty";
  sent["callsign"] = "K1ABC";
  sent["dx_cluster_host"] = "cluster.example";
  auto res = f.call("POST", sent.dump());
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(json::parse(res.body)["message"],
            "Configuration saved and enabled services were applied immediately. GPS: "
            "/tmp/lumivar-gps-unplugged-pty is not a serial device; the other settings were saved.");
  appConfig back = loadConfig(f.path);
  EXPECT_EQ(back.Callsign, "K1ABC");
  EXPECT_EQ(back.DXClusterHost, "cluster.example");
  EXPECT_EQ(back.GPSPort, "") << "the GPS port keeps its live value";
  f.rt.closeAll();
}

// If GET showed the values Safe Mode puts in force, posting the page back would save the module as
// switched off. The test makes that round trip and checks that the file keeps the operator's
// choice while the module stays off for this run.
TEST(ConfigEndpoint, SafeModeShowsAndSavesTheOperatorsValues) {
  appConfig cfg = defaultConfig();
  cfg.Modules["noaa"].Enabled = true;
  cfg.AllowShackNetwork = true;
  cfg.BindAddress = "192.168.1.20";
  Fixture f(cfg, "safe");
  json shown = f.get();
  EXPECT_EQ(shown["modules"]["noaa"]["enabled"], true);
  EXPECT_EQ(shown["allow_shack_network"], true);
  EXPECT_FALSE(f.rt.moduleEnabled("noaa"));
  shown["callsign"] = "K1ABC";
  ASSERT_EQ(f.call("POST", shown.dump()).status, 200);
  appConfig back = loadConfig(f.path);
  EXPECT_TRUE(back.Modules.at("noaa").Enabled);
  EXPECT_TRUE(back.AllowShackNetwork);
  EXPECT_EQ(back.Callsign, "K1ABC");
  EXPECT_FALSE(f.rt.moduleEnabled("noaa"));
}

// Sets the override on the runtime directly, not through the environment. loadConfig applies
// ORVEX_BROWSER_MODE itself, so the checks on the file's value need that variable to be unset in
// the test process.
TEST(ConfigEndpoint, BrowserOverrideStaysOutOfReadsAndSaves) {
  appConfig cfg = defaultConfig();
  cfg.BrowserLaunchMode = "edge_app";
  Fixture f(cfg);
  f.rt.browserModeOverride = "none";  // ORVEX_BROWSER_MODE for this run
  json shown = f.get();
  EXPECT_EQ(shown["browser_launch_mode"], "edge_app");
  auto reply = json::parse(f.call("POST", shown.dump()).body);
  EXPECT_EQ(reply["browser_change_pending"], false);
  EXPECT_EQ(loadConfig(f.path).BrowserLaunchMode, "edge_app");
  shown["browser_launch_mode"] = "Default";
  reply = json::parse(f.call("POST", shown.dump()).body);
  // The change is measured against the stored "edge_app", not the override. "Default" is
  // normalised to "default_browser" before it is compared and saved.
  EXPECT_EQ(reply["browser_change_pending"], true);
  EXPECT_EQ(loadConfig(f.path).BrowserLaunchMode, "default_browser");
  {
    std::shared_lock lock(f.rt.mu);
    EXPECT_EQ(f.rt.effectiveConfigLocked().BrowserLaunchMode, "none");
  }
}

TEST(ConfigEndpoint, SaveFailureReportsAndKeepsTheNewConfigurationLive) {
  Fixture f;
  // A file where the configuration folder should be: the save cannot create it.
  std::filesystem::create_directories(f.home.path("appdata"));
  std::ofstream(f.home.path("appdata/ORVEXLumivar")) << "not a folder";
  auto res = f.call("POST", R"({"port":17840})");
  EXPECT_EQ(res.status, 500);
  // The handler replaces the live configuration before it tries to save and does not roll it back,
  // so the new port is in force despite the 500.
  EXPECT_EQ(f.rt.cfg.Port, 17840);
}

TEST(ConfigChanges, WhatCountsAsAChange) {
  appConfig before = defaultConfig();
  // Edits a fresh copy on every call, so one case's edit cannot carry into the next and each
  // result reflects a single difference.
  auto changed = [&](auto edit) {
    appConfig after = before;
    edit(after);
    return compareConfigs(before, after);
  };
  EXPECT_TRUE(changed([](appConfig& c) { c.Modules["qrz"].Enabled = true; }).qrzCredentials);
  EXPECT_FALSE(changed([](appConfig& c) { c.Modules["qrz"].Enabled = true; }).hamqthCredentials);
  EXPECT_TRUE(changed([](appConfig& c) { c.HamQTHPassword = "x"; }).hamqthCredentials);
  EXPECT_TRUE(changed([](appConfig& c) { c.GPSAutoConnect = true; }).gps);
  EXPECT_FALSE(changed([](appConfig& c) { c.GPSAutoApply = false; }).gps);
  EXPECT_TRUE(changed([](appConfig& c) { c.DXClusterUseTLS = true; }).cluster);
  EXPECT_TRUE(changed([](appConfig& c) { c.Modules["dxcluster"].Enabled = true; }).cluster);
  // A cluster password by itself does not require a reconnect, unlike the TLS switch or the module
  // switch above.
  EXPECT_FALSE(changed([](appConfig& c) { c.DXClusterPassword = "x"; }).cluster);
  EXPECT_TRUE(changed([](appConfig& c) { c.AllowShackNetwork = true; }).bind);
  // Modes are compared in normalised form, so a difference in letter case is no change.
  EXPECT_FALSE(changed([](appConfig& c) { c.BrowserLaunchMode = "WebView2"; }).browser);
  EXPECT_TRUE(changed([](appConfig& c) { c.BrowserLaunchMode = "edge"; }).browser);

  // Connector and GPS texts appear because their error strings are non-empty, although the gps
  // flag is false here. Errors are inserted as given, without added punctuation, which is why "no
  // adapter" runs straight into the next sentence.
  ConfigChanges all;
  all.bind = all.browser = true;
  EXPECT_EQ(configAppliedMessage(all, "no adapter", "n3fjp: refused", "no port"),
            "Configuration saved and enabled services were applied immediately. Shack-network access was "
            "reapplied using the saved adapter, port, and token. Shack-network access needs attention: no adapter "
            "The browser-launch preference will take effect the next time the application is opened. One or more "
            "optional connectors need attention: n3fjp: refused GPS needs attention: no port");
}

TEST(ConfigChanges, AllInterfaceForms) {
  for (const char* refused : {"0.0.0.0", "::", "[::]", "[0::0]", "0:0:0:0:0:0:0:0", " :: ", "::ffff:0.0.0.0"}) {
    EXPECT_TRUE(isAllInterfaceAddress(refused)) << refused;
  }
  // Loopback and link-local addresses name something specific, so they pass. So do an empty string
  // and a word that is no address: this function recognises the all-interface forms and does not
  // judge whether an address is valid.
  for (const char* allowed : {"127.0.0.1", "192.168.1.5", "[::1]", "fe80::1", "", "adapter"}) {
    EXPECT_FALSE(isAllInterfaceAddress(allowed)) << allowed;
  }
}

}  // namespace
}  // namespace lumivar
