/*
 * Loads the configuration file over the defaults and writes it back with its secrets in protected
 * form. Loading reads the text, decodes it and merges it member by member; the result holds plain
 * secrets for use in memory. Saving works on a copy: passwords and token are protected, the plain
 * passwords are cleared, and the text replaces the file atomically. An existing file that cannot
 * be read or decoded is moved aside just before that replacement.
 */
#include "config/config_file.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/text.hpp"
#include "config/config_json.hpp"
#include "config/secret.hpp"
#include "launch/browser_mode.hpp"
#include "platform/files.hpp"

namespace lumivar {

namespace fs = std::filesystem;

namespace {

// Missing and Failed are kept apart because a missing file is a normal first start, while a failed
// one is reported as damaged and moved aside by the next save.
enum class ReadOutcome { Missing, Ok, Failed };

ReadOutcome readWholeFile(const std::string& path, std::string& out, std::string& problem) {
  std::error_code ec;
  auto status = fs::status(path, ec);
  // A path whose status cannot be queried counts as missing too, and problem is left untouched.
  if (ec || !fs::exists(status)) return ReadOutcome::Missing;
  if (!fs::is_regular_file(status)) {
    problem = "not a regular file";
    return ReadOutcome::Failed;
  }
  auto size = fs::file_size(path, ec);
  if (ec) {
    problem = ec.message();
    return ReadOutcome::Failed;
  }
  // Checked before reading, so an oversized file is never pulled into memory. A file of exactly
  // the limit is accepted.
  if (size > kMaxConfigFileBytes) {
    problem = "larger than a configuration can be";
    return ReadOutcome::Failed;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = "cannot be opened";
    return ReadOutcome::Failed;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    problem = "read error";
    return ReadOutcome::Failed;
  }
  return ReadOutcome::Ok;
}

// The stored forms of a remembered password: the plain text comes from the protected form; the saved
// flag follows the protected form even when it can no longer be opened.
void readPassword(const std::string& protectedForm, std::string& plain, bool& saved) {
  plain.clear();
  saved = !protectedForm.empty();
  if (protectedForm.empty()) return;
  auto value = unprotectSecret(protectedForm);
  if (value) plain = *value;
}

// Expects cfg to hold the defaults. Members tested with has() are taken whenever the file names
// them, so "callsign": "" really empties the callsign. The others are taken only with a usable
// value: "port": 0 or an empty bind_address keeps the default.
void applyFile(appConfig& cfg, const DecodedConfig& file) {
  const appConfig& f = file.values;
  auto has = [&](const char* key) { return file.present.count(key) > 0; };

  if (!f.BindAddress.empty()) cfg.BindAddress = f.BindAddress;
  if (f.Port != 0) cfg.Port = f.Port;
  if (has("auto_connect_on_start")) cfg.AutoConnectOnStart = f.AutoConnectOnStart;
  if (has("allow_shack_network")) cfg.AllowShackNetwork = f.AllowShackNetwork;
  if (has("callsign")) cfg.Callsign = f.Callsign;
  if (has("grid")) cfg.Grid = f.Grid;
  if (has("dx_cluster_host")) cfg.DXClusterHost = f.DXClusterHost;
  if (has("dx_cluster_port")) cfg.DXClusterPort = f.DXClusterPort;
  if (has("dx_cluster_login_name")) cfg.DXClusterLoginName = f.DXClusterLoginName;
  if (has("dx_cluster_use_tls")) cfg.DXClusterUseTLS = f.DXClusterUseTLS;
  if (has("dx_cluster_post_login")) cfg.DXClusterPostLogin = f.DXClusterPostLogin;
  if (has("remember_dx_cluster_password")) cfg.RememberDXPassword = f.RememberDXPassword;
  if (has("qrz_username")) cfg.QRZUsername = f.QRZUsername;
  if (has("remember_qrz_password")) cfg.RememberQRZPassword = f.RememberQRZPassword;
  if (has("hamqth_username")) cfg.HamQTHUsername = f.HamQTHUsername;
  if (has("remember_hamqth_password")) cfg.RememberHamQTHPassword = f.RememberHamQTHPassword;
  if (has("update_manifest_url")) cfg.UpdateManifestURL = f.UpdateManifestURL;
  if (has("active_logger")) cfg.ActiveLogger = f.ActiveLogger.empty() ? "manual" : f.ActiveLogger;
  if (has("logger_auto_start")) cfg.LoggerAutoStart = f.LoggerAutoStart;
  if (has("auto_callbook_lookup")) cfg.AutoCallbookLookup = f.AutoCallbookLookup;
  if (!f.PreferredCallbook.empty()) cfg.PreferredCallbook = f.PreferredCallbook;
  if (!f.BrowserLaunchMode.empty()) cfg.BrowserLaunchMode = normalizeBrowserLaunchMode(f.BrowserLaunchMode);
  if (has("gps_port")) cfg.GPSPort = trimSpace(f.GPSPort);
  const auto& bauds = supportedGPSBauds();
  // An unsupported rate such as 4801 is passed over and the default stays, whereas the endpoint
  // refuses the same value with an error. The stale threshold below is treated likewise: 2 and 301
  // are ignored, 3 and 300 are taken.
  if (std::find(bauds.begin(), bauds.end(), f.GPSBaud) != bauds.end()) cfg.GPSBaud = f.GPSBaud;
  if (has("gps_auto_connect")) cfg.GPSAutoConnect = f.GPSAutoConnect;
  if (has("gps_auto_apply")) cfg.GPSAutoApply = f.GPSAutoApply;
  if (has("gps_auto_recalculate")) cfg.GPSAutoRecalculate = f.GPSAutoRecalculate;
  if (f.GPSStaleSeconds >= 3 && f.GPSStaleSeconds <= 300) cfg.GPSStaleSeconds = f.GPSStaleSeconds;

  // Plain passwords in the file are never taken; only the protected forms are.
  cfg.DXPasswordProtected = f.DXPasswordProtected;
  cfg.QRZPasswordProtected = f.QRZPasswordProtected;
  cfg.HamQTHPasswordProtected = f.HamQTHPasswordProtected;
  readPassword(cfg.DXPasswordProtected, cfg.DXClusterPassword, cfg.DXPasswordSaved);
  readPassword(cfg.QRZPasswordProtected, cfg.QRZPassword, cfg.QRZPasswordSaved);
  readPassword(cfg.HamQTHPasswordProtected, cfg.HamQTHPassword, cfg.HamQTHPasswordSaved);

  // The station token: protected form, or a plain token written by an older version.
  cfg.LANAuthToken.clear();
  // Tests for the "dpapi:" prefix. A form that cannot be opened leaves the token empty. A plain
  // token is taken as it is and becomes protected the next time the configuration is saved.
  if (f.LANAuthToken.rfind("dpapi:", 0) == 0) {
    auto token = unprotectSecret(f.LANAuthToken);
    if (token) cfg.LANAuthToken = *token;
  } else {
    cfg.LANAuthToken = f.LANAuthToken;
  }

  // Files from before the native window became the default move to it, unless the operator chose
  // to open nothing.
  if (f.BrowserPreferenceVersion < kBrowserPreferenceVersion && cfg.BrowserLaunchMode != kBrowserNone) {
    cfg.BrowserLaunchMode = kBrowserWebView2;
  }
  cfg.BrowserPreferenceVersion = kBrowserPreferenceVersion;

  // A module entry of the file replaces the default entry whole; unknown keys are dropped.
  const auto& known = knownModuleKeys();
  for (const auto& [key, entry] : f.Modules) {
    if (known.count(key)) cfg.Modules[key] = entry;
  }
}

Status protectInto(const std::string& plain, bool remember, std::string& protectedForm) {
  if (!remember) {
    protectedForm.clear();
    return {};
  }
  // A remembered password whose protected form could not be opened at load is empty in memory, as
  // readPassword leaves it. Keeping the form here means that saving other settings does not erase
  // it.
  if (plain.empty()) return {};  // keep the stored form
  auto p = protectSecret(plain);
  if (!p) return Error{p.message()};
  protectedForm = *p;
  return {};
}

// Keeps an existing file that does not decode, so a save never silently destroys what the operator
// (or another version) wrote there.
void keepDamagedFile(const std::string& path) {
  std::string text;
  std::string problem;
  auto outcome = readWholeFile(path, text, problem);
  if (outcome == ReadOutcome::Missing) return;
  // Decoding the old text is the test for damage, so a readable file is left in place to be
  // replaced. On a later incident the rename replaces an earlier .damaged file.
  if (outcome == ReadOutcome::Ok && decodeConfigJSON(text)) return;
  std::string kept = path + ".damaged";
  std::error_code ec;
  fs::rename(path, kept, ec);
  if (ec) {
    spdlog::info("configuration file {} could not be read and could not be kept as {}: {}", path, kept, ec.message());
    return;
  }
  spdlog::info("configuration file {} could not be read; kept it as {} before saving", path, kept);
}

}  // namespace

// Always returns a usable configuration. A missing file gives the defaults with found false; an
// unreadable or undecodable one gives the defaults with found and damaged true and the reason in
// problem.
LoadedConfig readConfigFile(const std::string& path) {
  LoadedConfig out;
  out.cfg = defaultConfig();
  std::string text;
  auto outcome = readWholeFile(path, text, out.problem);
  if (outcome == ReadOutcome::Missing) return out;
  out.found = true;
  if (outcome == ReadOutcome::Failed) {
    out.damaged = true;
    return out;
  }
  auto decoded = decodeConfigJSON(text);
  if (!decoded) {
    out.damaged = true;
    out.problem = decoded.message();
    return out;
  }
  applyFile(out.cfg, *decoded);
  // Recorded before the environment is looked at, so the file's own mode remains known when
  // ORVEX_BROWSER_MODE overrides it for this run. A variable holding only spaces counts as unset.
  out.fileBrowserLaunchMode = out.cfg.BrowserLaunchMode;
  if (const char* env = std::getenv("ORVEX_BROWSER_MODE"); env && !trimSpace(env).empty()) {
    out.cfg.BrowserLaunchMode = normalizeBrowserLaunchMode(env);
  }
  return out;
}

appConfig loadConfig(const std::string& path) { return readConfigFile(path).cfg; }

// Builds the form that goes to disk and leaves cfg untouched, so the running program keeps its
// plain passwords. If protecting any secret fails, the whole call fails and nothing is written.
Result<appConfig> prepareConfigForDisk(const appConfig& cfg) {
  appConfig copy = cfg;
  const auto& known = knownModuleKeys();
  for (auto it = copy.Modules.begin(); it != copy.Modules.end();) {
    // erase returns the next entry, so the loop header must not advance the iterator itself.
    it = known.count(it->first) ? std::next(it) : copy.Modules.erase(it);
  }
  if (auto st = protectInto(copy.DXClusterPassword, copy.RememberDXPassword, copy.DXPasswordProtected); !st) {
    return Error{st.message()};
  }
  if (auto st = protectInto(copy.QRZPassword, copy.RememberQRZPassword, copy.QRZPasswordProtected); !st) {
    return Error{st.message()};
  }
  if (auto st = protectInto(copy.HamQTHPassword, copy.RememberHamQTHPassword, copy.HamQTHPasswordProtected); !st) {
    return Error{st.message()};
  }
  // Recomputed from the protected forms, so the flags on disk match what is stored there whatever
  // the live copy said.
  copy.DXPasswordSaved = !copy.DXPasswordProtected.empty();
  copy.QRZPasswordSaved = !copy.QRZPasswordProtected.empty();
  copy.HamQTHPasswordSaved = !copy.HamQTHPasswordProtected.empty();
  auto token = protectSecret(copy.LANAuthToken);
  if (!token) return Error{token.message()};
  copy.LANAuthToken = *token;
  // Only now, because protectInto needed the plain text above.
  copy.DXClusterPassword.clear();
  copy.QRZPassword.clear();
  copy.HamQTHPassword.clear();
  return copy;
}

int removeInterruptedSaves(const std::string& path) {
  fs::path p(path);
  // writeFileAtomic names its temporary files path + ".tmp-" + six random characters.
  return platform::removeOwnStaleFiles(p.parent_path().string(), p.filename().string() + ".tmp-", 60);
}

Status writeConfigFile(const std::string& path, const appConfig& cfg) {
  std::string dir = fs::path(path).parent_path().string();
  if (auto st = platform::ensureDir(dir, 0700); !st) return st;
  auto disk = prepareConfigForDisk(cfg);
  if (!disk) return Error{disk.message()};
  // The replace handler turns invalid UTF-8 into the replacement character; the library's default
  // would throw in the middle of a save.
  std::string text = configToJSON(*disk).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  text += '\n';
  // Placed after everything that can fail while preparing the text, so a secret that cannot be
  // protected leaves the existing file where it was.
  keepDamagedFile(path);
  return platform::writeFileAtomic(path, text, 0600);
}

}  // namespace lumivar
