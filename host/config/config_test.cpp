/*
 * Checks configuration loading and saving on real files, then the JSON form, the protected secrets
 * and the Base64 decoder on their own. File tests build a TempHome, write a text or save a record
 * at the path from configPathIn, and compare what comes back with defaultConfig or literal values.
 * Tables of cases give each row its own home, so neither files nor environment settings carry over
 * between rows. Several tests save and load repeatedly in one home, and there the order of the
 * steps is part of what is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/config_file.hpp"
#include "config/config_json.hpp"
#include "config/secret.hpp"
#include "platform/files.hpp"
#include "support/temp_home.hpp"

namespace lumivar {
namespace {

namespace fs = std::filesystem;

std::string configPathIn(const testing::TempHome& home) {
  return home.path("appdata/ORVEXLumivar/integration-config.json");
}

// Binary mode keeps the bytes exactly as given, which the NUL and file-size cases depend on. The
// temporary stream closes at the end of its statement, so the text is on file when this returns.
void writeText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, not a failure.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LoadConfig, MissingFileGivesEveryDefault) {
  testing::TempHome home;
  home.set("ORVEX_BROWSER_MODE", "edge");  // no effect without a file
  appConfig c = loadConfig(configPathIn(home));
  EXPECT_EQ(c, defaultConfig());
  // The literals below repeat what defaultConfig should hold. The comparison above would still
  // pass if a default were changed by mistake; these would not.
  EXPECT_EQ(c.BindAddress, "127.0.0.1");
  EXPECT_EQ(c.Port, 17835);
  EXPECT_TRUE(c.AutoConnectOnStart);
  EXPECT_EQ(c.ActiveLogger, "manual");
  EXPECT_TRUE(c.LoggerAutoStart);
  EXPECT_EQ(c.BrowserLaunchMode, "webview2");
  EXPECT_EQ(c.BrowserPreferenceVersion, 3);
  EXPECT_EQ(c.GPSBaud, 4800);
  EXPECT_EQ(c.GPSStaleSeconds, 15);
  EXPECT_EQ(c.Modules.size(), 18u);
  EXPECT_EQ(c.Modules.at("fldigi").PollMS, 1500);
  EXPECT_FALSE(c.Modules.at("wsjtx").Enabled);
}

// Each row: a file text and a check of the configuration read from it.
TEST(LoadConfig, ReadingRules) {
  // check sees only the configuration; the loop below also requires that no row's file is reported
  // as damaged.
  struct Case {
    const char* name;
    const char* file;
    std::function<void(const appConfig&)> check;
  };
  const Case cases[] = {
      {"port 0 keeps the default", R"({"port":0,"bind_address":""})",
       [](const appConfig& c) {
         // A zero port and an empty address count as not set, although both keys are in the file.
         EXPECT_EQ(c.Port, 17835);
         EXPECT_EQ(c.BindAddress, "127.0.0.1");
       }},
      {"missing auto-connect keeps true", R"({"port":18000})",
       [](const appConfig& c) {
         EXPECT_TRUE(c.AutoConnectOnStart);
         EXPECT_EQ(c.Port, 18000);
       }},
      {"explicit false is honoured",
       R"({"auto_connect_on_start":false,"logger_auto_start":false,"gps_auto_apply":false})",
       [](const appConfig& c) {
         // Unlike a zero port, false is a real choice for these flags. Their default is true, so
         // the loader has to know that the key was present.
         EXPECT_FALSE(c.AutoConnectOnStart);
         EXPECT_FALSE(c.LoggerAutoStart);
         EXPECT_FALSE(c.GPSAutoApply);
       }},
      {"a quoted key inside a text is not the key",
       R"({"callsign":"\"auto_connect_on_start\"","auto_callbook_lookup":true})",
       [](const appConfig& c) {
         // The key's name appears here only inside the callsign's value. A search of the raw text
         // for the quoted name would be misled, while a lookup in the parsed object is not.
         EXPECT_TRUE(c.AutoConnectOnStart);
         EXPECT_EQ(c.Callsign, "\"auto_connect_on_start\"");
       }},
      {"gps limits", R"({"gps_baud":4801,"gps_stale_seconds":2,"gps_port":"  /dev/ttyUSB0 "})",
       [](const appConfig& c) {
         // Values out of range fall back to the default and are not moved to the nearest limit:
         // 4801 gives 4800, and 2 seconds gives 15. The port name loses its surrounding spaces.
         EXPECT_EQ(c.GPSBaud, 4800);
         EXPECT_EQ(c.GPSStaleSeconds, 15);
         EXPECT_EQ(c.GPSPort, "/dev/ttyUSB0");
       }},
      {"gps in range", R"({"gps_baud":115200,"gps_stale_seconds":300})",
       [](const appConfig& c) {
         // 300 is the highest staleness accepted, since the next row shows 301 falling back to 15.
         EXPECT_EQ(c.GPSBaud, 115200);
         EXPECT_EQ(c.GPSStaleSeconds, 300);
       }},
      {"stale 301", R"({"gps_stale_seconds":301})", [](const appConfig& c) { EXPECT_EQ(c.GPSStaleSeconds, 15); }},
      {"old browser preference migrates", R"({"browser_launch_mode":"edge"})",
       [](const appConfig& c) { EXPECT_EQ(c.BrowserLaunchMode, "webview2"); }},
      {"current browser preference stays", R"({"browser_launch_mode":"edge","browser_preference_version":3})",
       [](const appConfig& c) { EXPECT_EQ(c.BrowserLaunchMode, "edge_app"); }},
      {"none always stays", R"({"browser_launch_mode":"None"})",
       [](const appConfig& c) { EXPECT_EQ(c.BrowserLaunchMode, "none"); }},
      {"module entry replaced whole, unknown dropped",
       R"({"modules":{"wsjtx":{"enabled":true},"bogus":{"enabled":true}}})",
       [](const appConfig& c) {
         EXPECT_TRUE(c.Modules.at("wsjtx").Enabled);
         // The file's entry holds only enabled, and it replaces the default entry instead of
         // merging with it, so address and port come out empty.
         EXPECT_EQ(c.Modules.at("wsjtx").Address, "");
         EXPECT_EQ(c.Modules.at("wsjtx").Port, 0);
         EXPECT_EQ(c.Modules.count("bogus"), 0u);
         // A module the file does not mention keeps its default entry.
         EXPECT_EQ(c.Modules.at("n1mm").Port, 12060);
       }},
      {"plain passwords are ignored", R"({"dx_cluster_password":"hunter2","dx_cluster_password_saved":true})",
       [](const appConfig& c) {
         // The file's saved flag is not believed either: with no protected form beside it, the
         // flag comes out false.
         EXPECT_EQ(c.DXClusterPassword, "");
         EXPECT_FALSE(c.DXPasswordSaved);
       }},
      {"empty logger becomes manual", R"({"active_logger":""})",
       [](const appConfig& c) { EXPECT_EQ(c.ActiveLogger, "manual"); }},
      {"plain station token from older files", R"({"lan_auth_token":"shack-token"})",
       [](const appConfig& c) { EXPECT_EQ(c.LANAuthToken, "shack-token"); }},
      {"unreadable protected forms", R"({"lan_auth_token":"dpapi:AAAA","qrz_password_protected":"dpapi:!!"})",
       [](const appConfig& c) {
         // A protected form that cannot be opened costs only that secret; the file as a whole is
         // not damaged.
         EXPECT_EQ(c.LANAuthToken, "");
         EXPECT_EQ(c.QRZPassword, "");
         // The flag stays true because a protected form is present, even though it could not be
         // opened and the password is empty.
         EXPECT_TRUE(c.QRZPasswordSaved);
       }},
      {"absent cluster settings keep defaults", R"({"callsign":"K1ABC"})",
       [](const appConfig& c) {
         EXPECT_EQ(c.DXClusterPort, 7373);
         EXPECT_EQ(c.DXClusterHost, kDefaultDXClusterHost);
         EXPECT_EQ(c.Callsign, "K1ABC");
       }},
      {"null members count as absent", R"({"port":null,"auto_connect_on_start":null,"modules":null})",
       [](const appConfig& c) { EXPECT_EQ(c, defaultConfig()); }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    testing::TempHome home;
    writeText(configPathIn(home), tc.file);
    // readConfigFile is used instead of loadConfig because it exposes damaged. A file wrongly
    // refused would give the defaults, and rows that expect defaults would then pass for the wrong
    // reason.
    auto loaded = readConfigFile(configPathIn(home));
    EXPECT_FALSE(loaded.damaged) << loaded.problem;
    tc.check(loaded.cfg);
  }
}

TEST(LoadConfig, EnvironmentBrowserModeWinsOverTheFile) {
  testing::TempHome home;
  writeText(configPathIn(home), R"({"browser_launch_mode":"none"})");
  // The value is trimmed and its case ignored before it is mapped, so " Default " becomes
  // default_browser and overrides the file's none.
  home.set("ORVEX_BROWSER_MODE", " Default ");
  EXPECT_EQ(loadConfig(configPathIn(home)).BrowserLaunchMode, "default_browser");
  // A value of spaces alone counts as unset, and the file's mode applies again.
  home.set("ORVEX_BROWSER_MODE", "   ");
  EXPECT_EQ(loadConfig(configPathIn(home)).BrowserLaunchMode, "none");
}

TEST(LoadConfig, DamagedFilesGiveDefaultsAndAreKeptOnSave) {
  // 50 MiB is far above the 4 MiB of kMaxConfigFileBytes, so this case is refused for its size,
  // yet it must still be kept whole on save.
  std::string junk(50u << 20, '\x7f');
  // The NUL case passes its length, 22, because a plain C string would end at the NUL: 14 bytes of
  // JSON, the NUL and 7 bytes of garbage.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"truncated", R"({"port": 18000, "callsign": "K1)"},
      {"not json", "port=18000"},
      {"array", "[1,2,3]"},
      {"wrong types", R"({"port":"18000"})"},
      {"fraction", R"({"port":18000.5})"},
      {"module of wrong type", R"({"modules":{"wsjtx":true}})"},
      {"NUL and bytes after the value", std::string("{\"port\":18700}\0garbage", 22)},
      {"bytes after the value", R"({"port":18700} {"port":1})"},
      {"huge junk", junk},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    testing::TempHome home;
    std::string path = configPathIn(home);
    writeText(path, text);
    auto loaded = readConfigFile(path);
    EXPECT_TRUE(loaded.damaged);
    EXPECT_EQ(loaded.cfg, defaultConfig());
    ASSERT_TRUE(writeConfigFile(path, loaded.cfg));
    // Equal sizes show that the old file was kept in full, including the one too large to be
    // parsed.
    EXPECT_EQ(fs::file_size(path + ".damaged"), text.size());
    EXPECT_FALSE(readConfigFile(path).damaged);
  }
}

TEST(SaveConfig, RoundTripsWithPrivatePermissionsAndProtectedSecrets) {
  testing::TempHome home;
  std::string path = configPathIn(home);
  appConfig c = defaultConfig();
  c.Callsign = "K1ABC";
  c.Grid = "FN42";
  c.LoggerAutoStart = false;
  c.LANAuthToken = "station-token";
  c.DXClusterPassword = "pässwörd";
  c.RememberDXPassword = true;
  // RememberQRZPassword stays unset, so this password must not be written in either form.
  c.QRZPassword = "not remembered";
  moduleConfig bogus;
  bogus.Enabled = true;
  c.Modules["bogus"] = bogus;
  c.Modules["wsjtx"].Enabled = true;
  ASSERT_TRUE(writeConfigFile(path, c));

  EXPECT_EQ(platform::fileMode(path), 0600);
  EXPECT_EQ(platform::fileMode(fs::path(path).parent_path().string()), 0700);
  std::string text = readText(path);
  // The searches run over the raw file text, so a secret written under an unexpected key would be
  // found as well.
  EXPECT_EQ(text.find("pässwörd"), std::string::npos);
  EXPECT_EQ(text.find("station-token"), std::string::npos);
  EXPECT_EQ(text.find("not remembered"), std::string::npos);
  EXPECT_EQ(text.find("bogus"), std::string::npos);
  EXPECT_NE(text.find("\"lan_auth_token\": \"dpapi:"), std::string::npos);
  // false has to be written out here, because a missing key would load as the default true.
  EXPECT_NE(text.find("\"logger_auto_start\": false"), std::string::npos);
  // Compares the positions of the keys to check that modules lies between grid and the cluster
  // settings.
  EXPECT_LT(text.find("\"grid\""), text.find("\"modules\""));
  EXPECT_LT(text.find("\"modules\""), text.find("\"dx_cluster_host\""));

  appConfig back = loadConfig(path);
  EXPECT_EQ(back.Callsign, "K1ABC");
  EXPECT_FALSE(back.LoggerAutoStart);
  EXPECT_EQ(back.LANAuthToken, "station-token");
  EXPECT_EQ(back.DXClusterPassword, "pässwörd");
  EXPECT_TRUE(back.DXPasswordSaved);
  EXPECT_EQ(back.QRZPassword, "");
  EXPECT_FALSE(back.QRZPasswordSaved);
  EXPECT_TRUE(back.Modules.at("wsjtx").Enabled);
  EXPECT_EQ(back.Modules.count("bogus"), 0u);

  // Remember flag set but no new password typed: the stored form stays.
  back.DXClusterPassword.clear();
  ASSERT_TRUE(writeConfigFile(path, back));
  EXPECT_EQ(loadConfig(path).DXClusterPassword, "pässwörd");
  // Remember flag cleared: the stored form goes.
  back.RememberDXPassword = false;
  ASSERT_TRUE(writeConfigFile(path, back));
  EXPECT_FALSE(loadConfig(path).DXPasswordSaved);
}

// A save never writes into the old file: a crash part-way would leave neither the old settings nor the
// new. A hard link to the old file keeps reading the old text (the name now points at a new file), and
// no temporary file stays behind.
TEST(SaveConfig, ReplacesTheFileWholeNeverInPlace) {
  testing::TempHome home;
  std::string path = configPathIn(home);
  appConfig c = defaultConfig();
  c.Callsign = "K1OLD";
  ASSERT_TRUE(writeConfigFile(path, c));
  std::string before = readText(path);
  std::string link = home.path("old-config-link");
  fs::create_hard_link(path, link);

  c.Callsign = "K1NEW";
  ASSERT_TRUE(writeConfigFile(path, c));
  EXPECT_TRUE(readText(link) == before) << "the old file was rewritten in place";
  EXPECT_EQ(loadConfig(path).Callsign, "K1NEW");
  // The second save puts a new file under the name, so the private mode has to hold for that one
  // too.
  EXPECT_EQ(platform::fileMode(path), 0600);
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

TEST(ConfigJSON, OmitsEmptyMembersAndKeepsDeclarationOrder) {
  appConfig c = defaultConfig();
  // A single empty module keeps the expected text short and shows that enabled is written even
  // when false.
  c.Modules = {{"noaa", moduleConfig{}}};
  std::string text = configToJSON(c).dump();
  // modules directly follows auto_connect_on_start because the four members between them are empty
  // and left out. Flags that are false by default, such as gps_auto_connect, are missing for the
  // same reason.
  EXPECT_EQ(
      text,
      R"({"bind_address":"127.0.0.1","port":17835,"auto_connect_on_start":true,"modules":{"noaa":{"enabled":false}},)"
      R"("dx_cluster_host":"dxc.nc7j.com","dx_cluster_port":7373,"active_logger":"manual","logger_auto_start":true,)"
      R"("auto_callbook_lookup":true,"preferred_callbook":"auto","browser_launch_mode":"webview2",)"
      R"("browser_preference_version":3,"gps_baud":4800,"gps_auto_apply":true,"gps_stale_seconds":15})");
}

TEST(Secret, RoundTripAndErrors) {
  testing::TempHome home;
  // The samples cover a single byte, multi-byte UTF-8 and a text of 1000 bytes.
  for (const std::string& plain : std::vector<std::string>{"x", "pässwörd ☃ 73 de K1ABC", std::string(1000, 'z')}) {
    auto p = protectSecret(plain);
    ASSERT_TRUE(p) << p.message();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(p->rfind("dpapi:", 0), 0u);
    auto back = unprotectSecret(*p);
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(*back, plain);
  }
  // An empty secret stays an empty string in both directions and gets no prefix.
  EXPECT_EQ(*protectSecret(""), "");
  EXPECT_EQ(*unprotectSecret(""), "");

  // The prefix is matched exactly, case included; without it the format is unsupported. With it,
  // an empty, malformed or unpadded remainder is invalid, so "dpapi:" alone does not stand for an
  // empty secret.
  const std::pair<const char*, const char*> errors[] = {
      {"dpapi:", "invalid protected secret"},
      {"dpapi:@@@@", "invalid protected secret"},
      {"dpapi:QQ", "invalid protected secret"},
      {"DPAPI:QUJD", "unsupported protected-secret format"},
      {"hunter2", "unsupported protected-secret format"},
      {"dpap", "unsupported protected-secret format"},
  };
  for (const auto& [in, want] : errors) {
    auto r = unprotectSecret(in);
    EXPECT_FALSE(r) << in;
    EXPECT_EQ(r.message(), want) << in;
  }
}

TEST(Secret, AnotherUsersFormDoesNotOpen) {
  std::string stored;
  {
    // The inner block ends this home before the second one is made, so only the stored text is
    // carried over.
    testing::TempHome first;
    stored = *protectSecret("secret");
  }
  testing::TempHome second;  // another per-user folder: another key
  EXPECT_FALSE(unprotectSecret(stored));
  (void)protectSecret("make a key");
  // The first check ran before this home had protected anything. This one runs after it has, so
  // the foreign form must fail with a key of its own in place too.
  EXPECT_FALSE(unprotectSecret(stored));
}

TEST(Base64, StrictDecoding) {
  EXPECT_EQ(base64Encode("Man"), "TWFu");
  EXPECT_EQ(base64Encode("Ma"), "TWE=");
  EXPECT_EQ(base64Encode("M"), "TQ==");
  EXPECT_EQ(*base64Decode("TWE="), "Ma");
  // Line breaks are skipped even in the middle of a group of four.
  EXPECT_EQ(*base64Decode("TW\r\nE="), "Ma");
  // Padding must complete the last group and nothing may follow it. "TWF=" is refused for its
  // spare bits: F is 000101, and its last two bits belong to no byte, so they must be zero as in
  // E, 000100.
  for (const char* bad : {"TWE", "TW=E", "TQ=A", "T===", "TWF=", "====", "TWFu===="}) {
    EXPECT_FALSE(base64Decode(bad)) << bad;
  }
}

}  // namespace
}  // namespace lumivar
