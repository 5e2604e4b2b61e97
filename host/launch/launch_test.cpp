/*
 * Exercises the launch helpers through their public functions, mostly with tables of inputs and
 * expected results. The path tests depend on process-wide state: they set environment variables
 * through TempHome, and one also changes the working folder and puts it back.
 */
#include <gtest/gtest.h>

#include "launch/browser_mode.hpp"
#include "launch/file_url.hpp"
#include "launch/launch_mode.hpp"
#include "launch/modes.hpp"
#include "launch/native_window.hpp"
#include "launch/paths.hpp"
#include "launch/startup_error.hpp"
#include "support/temp_home.hpp"

namespace lumivar {
namespace {

TEST(ParseLaunchMode, TableOfArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  // The single-dash "-lan" is not a switch and leaves the default, just as an empty command line
  // does. Where two switches are given, the second decides, even when it names the default mode.
  const Case cases[] = {
      {{}, "integration"},
      {{"  --LAN-Mode  "}, "lan"},
      {{"--safe", "--offline"}, "offline"},
      {{"--bogus", "--safe"}, "safe"},
      {{"-lan"}, "integration"},
      {{"--lan", "--unified-mode"}, "integration"},
      {{"--local"}, "offline"},
      {{"--integrations"}, "integration"},
      {{"--safe-mode", "--nonsense"}, "safe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseLaunchMode(c.args), c.want) << ::testing::PrintToString(c.args);
  }
}

TEST(InformationRequest, HelpAndVersionAnswerInsteadOfStarting) {
  // The request is found behind a mode switch, and despite its spaces and capitals.
  auto help = informationRequest({"--safe", " --HELP "});
  ASSERT_TRUE(help.has_value());
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(help->rfind("Usage: lumivar [--integration | --lan | --safe | --offline]\n", 0), 0u);
  EXPECT_NE(help->find("--version"), std::string::npos);
  EXPECT_EQ(informationRequest({"-V"}), std::optional<std::string>("ORVEX Lumivar Beta v1.3.74\n"));
  EXPECT_EQ(informationRequest({"--version", "--help"}), std::optional<std::string>("ORVEX Lumivar Beta v1.3.74\n"));
  // Arguments are compared whole: neither a bare "help" nor a longer word beginning with "--help"
  // counts.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--safe"}, {"help"}, {"--helpme"}}) {
    EXPECT_FALSE(informationRequest(args).has_value()) << ::testing::PrintToString(args);
  }
}

TEST(ModeStartFailureTitle, CapitalisesOnlyTheFirstLetter) {
  EXPECT_EQ(modeStartFailureTitle("integration"), "Integration Mode could not start");
  EXPECT_EQ(modeStartFailureTitle("lan"), "Lan Mode could not start");
  EXPECT_EQ(modeStartFailureTitle("safe"), "Safe Mode could not start");
}

TEST(NormalizeBrowserLaunchMode, TableOfTexts) {
  // "webview2 window" matches no entry; like "chrome" and the empty text it gets webview2 through
  // the fallback.
  const std::pair<const char*, const char*> cases[] = {
      {" Edge ", "edge_app"},
      {"edge application window", "edge_app"},
      {"WINDOWS_DEFAULT", "default_browser"},
      {"default", "default_browser"},
      {"Headless", "none"},
      {"do not open automatically", "none"},
      {"chrome", "webview2"},
      {"", "webview2"},
      {"webview2 window", "webview2"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(normalizeBrowserLaunchMode(in), want) << in;
}

TEST(StartupError, TextNamesTheLogAndKeepsQuotes) {
  // Title, message and log path are separated by blank lines, and the apostrophe comes through
  // unescaped.
  EXPECT_EQ(startupErrorText("Safe Mode could not start", "can't bind", "/t/ORVEX_Lumivar.log"),
            "Safe Mode could not start\n\ncan't bind\n\nDiagnostic log:\n/t/ORVEX_Lumivar.log");
}

TEST(Paths, FollowTheEnvironment) {
  testing::TempHome home;
  EXPECT_EQ(diagnosticLogPath(), home.path("tmp/ORVEX_Lumivar.log"));
  EXPECT_EQ(appDataDir(), home.path("localappdata/ORVEXLumivar"));
  EXPECT_EQ(configFilePath(), home.path("appdata/ORVEXLumivar/integration-config.json"));
  // Without a portable root both portable functions return an empty string, and the settings stay
  // in the APPDATA folder.
  EXPECT_EQ(portableRootDir(), "");
  EXPECT_EQ(portableStateDir(), "");

  // APPDATA empty: the per-user data folder stands in, which doubles the folder name.
  home.set("APPDATA", "");
  EXPECT_EQ(configFilePath(), home.path("localappdata/ORVEXLumivar/ORVEXLumivar/integration-config.json"));
  // LOCALAPPDATA empty as well: everything lies under the temporary folder.
  home.set("LOCALAPPDATA", "");
  EXPECT_EQ(configFilePath(), home.path("tmp/ORVEXLumivar/ORVEXLumivar/integration-config.json"));
}

TEST(Paths, PortableRoot) {
  testing::TempHome home;
  // A value of blanks counts as unset.
  home.set("ORVEX_PORTABLE_ROOT", "   ");
  EXPECT_EQ(portableRootDir(), "");
  // Outer spaces, the doubled slash, "." and "x/.." all drop out, and so does the trailing slash,
  // leaving plain "stick".
  home.set("ORVEX_PORTABLE_ROOT", "  " + home.root() + "//stick/./x/../ ");
  EXPECT_EQ(portableRootDir(), home.path("stick"));
  EXPECT_EQ(portableStateDir(), home.path("stick/Data/ORVEX"));
  // A portable root takes precedence over APPDATA for the settings file.
  EXPECT_EQ(configFilePath(), home.path("stick/Data/ORVEX/integration-config.json"));

  // A relative root is resolved against the working folder.
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(home.root());
  home.set("ORVEX_PORTABLE_ROOT", "rel/../port");
  EXPECT_EQ(portableRootDir(), home.path("port"));
  // The working folder belongs to the whole process, so later tests would otherwise run in the
  // temporary one. EXPECT_EQ does not end the test, so a mismatch above still reaches this line.
  std::filesystem::current_path(cwd);
}

TEST(NormalizeRequestedMode, TableOfNames) {
  // Each row holds the input, the mode word and the switch for a relaunch.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"integration", "integration", "--integration-mode"},
      {" Online ", "integration", "--integration-mode"},
      {"  LAN ", "lan", "--lan-mode"},
      {"safe", "safe", "--safe-mode"},
      {"local", "offline", "--offline-mode"},
      {"OFFLINE", "offline", "--offline-mode"},
  };
  for (const auto& [in, mode, sw] : cases) {
    auto r = normalizeRequestedMode(in);
    // Stops here on failure, since the lines below read the value.
    ASSERT_TRUE(r) << in;
    EXPECT_EQ(r->mode, mode);
    // All four expected switches are entries in parseLaunchMode's table, where each gives the mode
    // of its row; renaming one there would break the relaunch.
    EXPECT_EQ(r->relaunchSwitch, sw);
  }
  // The message quotes the text as given, spaces included, although matching ignores them; the
  // next case shows a quotation mark escaped with a backslash.
  EXPECT_EQ(normalizeRequestedMode(" turbo ").message(), "unsupported operating mode \" turbo \"");
  EXPECT_EQ(normalizeRequestedMode("a\"b").message(), "unsupported operating mode \"a\\\"b\"");
}

TEST(FileURL, PercentEncodesEveryAwkwardCharacter) {
  EXPECT_EQ(fileURL("/home/op/offline-ui-v061/index.html"), "file:///home/op/offline-ui-v061/index.html");
  // Left bare, "#" would begin a fragment and "?" a query, cutting the path short. A literal "%"
  // becomes %25 so that it is not taken for an escape.
  EXPECT_EQ(fileURL("/tmp/My Radio #1/100% ?ok/index.html"), "file:///tmp/My%20Radio%20%231/100%25%20%3Fok/index.html");
  // The two bytes of "ü" are escaped separately.
  EXPECT_EQ(fileURL("/t/d\xC3\xBC/x"), "file:///t/d%C3%BC/x");
}

TEST(NativeNavigationFailurePage, EscapesReasonAndAddress) {
  // Between them the two arguments hold the five characters special to HTML. The ampersand matters
  // for order: escaped after the others, it would turn "&lt;" into "&amp;lt;".
  std::string page = nativeNavigationFailurePage("http://127.0.0.1:1/?a=<b>&c=\"d\"", "it's <bad>");
  EXPECT_NE(page.find("http://127.0.0.1:1/?a=&lt;b&gt;&amp;c=&quot;d&quot;"), std::string::npos);
  EXPECT_NE(page.find("it&#39;s &lt;bad&gt;"), std::string::npos);
  // Finding the escaped form is not enough; the raw form must not appear elsewhere in the page.
  EXPECT_EQ(page.find("<bad>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("<title>ORVEX Window Diagnostic</title>"), std::string::npos);
  EXPECT_NE(page.find("The installed Hotfix 2 R2 release has not been changed."), std::string::npos);
}

}  // namespace
}  // namespace lumivar
