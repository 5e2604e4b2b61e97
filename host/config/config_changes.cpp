/*
 * Carries a settings form from its JSON body to a configuration ready to apply, and prepares the
 * stored one for display. Secrets are blanked for display, so a form comes back with them empty
 * and carryOverConfig refills them from the live configuration. That has to happen before
 * compareConfigs, or a blank password would count as a change of credentials. The resulting flags
 * say which services are affected and also select sentences of the reply.
 */
#include "config/config_changes.hpp"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

#include "common/text.hpp"
#include "config/config_json.hpp"
#include "launch/browser_mode.hpp"

namespace lumivar {

namespace {

// A missing entry counts as disabled, so dropping a disabled module is not seen as a change.
bool enabledIn(const appConfig& cfg, const std::string& key) {
  auto it = cfg.Modules.find(key);
  return it != cfg.Modules.end() && it->second.Enabled;
}

// As a consequence, submitting an empty text cannot clear a field that goes through here.
void keepIfEmpty(std::string& submitted, const std::string& live) {
  if (submitted.empty()) submitted = live;
}

}  // namespace

Result<SubmittedConfig> decodeSubmittedConfig(std::string_view body) {
  auto decoded = decodeConfigJSON(body);
  if (!decoded) return Error{kInvalidConfiguration};
  SubmittedConfig out;
  out.cfg = decoded->values;
  // The body is parsed a second time because the clear flag is a request, not a setting, and
  // appConfig has no member for it.
  auto doc = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (doc.is_object()) {
    auto clear = doc.find("lan_auth_token_clear");
    // Only a JSON true counts. The text "true" or the number 1 leaves the flag false, and the
    // token is kept.
    out.clearToken = clear != doc.end() && clear->is_boolean() && clear->get<bool>();
  }
  return out;
}

bool isAllInterfaceAddress(const std::string& address) {
  std::string host = trimSpace(address);
  // Takes the brackets off an IPv6 address, so "[::]" is tested as "::".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  boost::system::error_code ec;
  auto addr = boost::asio::ip::make_address(host, ec);
  // Host names and empty text are not address literals and end here as false.
  if (ec) return false;
  if (addr.is_v4()) return addr.to_v4().is_unspecified();
  auto v6 = addr.to_v6();
  if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).is_unspecified();
  return v6.is_unspecified();
}

// Fills in and normalises cfg while checking it, so after an error it may be partly changed.
Status validateSubmittedConfig(appConfig& cfg) {
  if (isAllInterfaceAddress(cfg.BindAddress)) return Error{kAllInterfaceRefused};
  // 0 is "not given": the program's default port serves then.
  if (cfg.Port < 0 || cfg.Port > 65535) return Error{"Server port must be 1024-65535"};
  // Port 80 is refused here and 1024 accepted, while 0 passes.
  if (cfg.Port != 0 && cfg.Port < 1024) return Error{"Server port must be 1024-65535"};
  if (cfg.DXClusterPort < 0 || cfg.DXClusterPort > 65535) return Error{"DX cluster port must be 1-65535"};
  cfg.BrowserLaunchMode = normalizeBrowserLaunchMode(cfg.BrowserLaunchMode);
  cfg.BrowserPreferenceVersion = kBrowserPreferenceVersion;
  // 0 stands for "not given" and has to be replaced before the lookup, as the table of speeds does
  // not contain it.
  if (cfg.GPSBaud == 0) cfg.GPSBaud = 4800;
  const auto& bauds = supportedGPSBauds();
  if (std::find(bauds.begin(), bauds.end(), cfg.GPSBaud) == bauds.end()) return Error{"unsupported GPS baud rate"};
  // The serial-port name is only trimmed here; the GPS receiver's own rules for port names apply
  // once it can be connected.
  cfg.GPSPort = trimSpace(cfg.GPSPort);
  if (cfg.GPSStaleSeconds == 0) cfg.GPSStaleSeconds = 15;
  if (cfg.GPSStaleSeconds < 3 || cfg.GPSStaleSeconds > 300) return Error{"GPS stale threshold must be 3-300 seconds"};
  const auto& known = knownModuleKeys();
  // Unknown modules go first, so a bad address or port in one of them cannot make the whole form
  // fail.
  std::erase_if(cfg.Modules, [&](const auto& entry) { return known.count(entry.first) == 0; });
  for (const auto& [key, module] : cfg.Modules) {
    if (isAllInterfaceAddress(module.Address)) return Error{kAllInterfaceRefused};
    if (module.Port < 0 || module.Port > 65535) return Error{"Port of " + key + " must be 1-65535"};
  }
  return {};
}

void carryOverConfig(appConfig& submitted, const appConfig& live, bool clearToken) {
  // Only a wholly empty map is replaced. If the form names a single module, the others are not
  // merged in from the live settings.
  if (submitted.Modules.empty()) submitted.Modules = live.Modules;
  keepIfEmpty(submitted.DXClusterPassword, live.DXClusterPassword);
  keepIfEmpty(submitted.QRZPassword, live.QRZPassword);
  keepIfEmpty(submitted.HamQTHPassword, live.HamQTHPassword);
  keepIfEmpty(submitted.DXClusterLoginName, live.DXClusterLoginName);
  keepIfEmpty(submitted.DXPasswordProtected, live.DXPasswordProtected);
  keepIfEmpty(submitted.QRZPasswordProtected, live.QRZPasswordProtected);
  keepIfEmpty(submitted.HamQTHPasswordProtected, live.HamQTHPasswordProtected);
  // The page never receives the station token, so an empty one means "keep it"; removing it is the
  // explicit flag.
  if (clearToken) {
    // The flag wins over a token sent in the same form.
    submitted.LANAuthToken.clear();
  } else {
    keepIfEmpty(submitted.LANAuthToken, live.LANAuthToken);
  }
}

// The comparison is symmetric, so it does not matter which argument is the old configuration.
ConfigChanges compareConfigs(const appConfig& a, const appConfig& b) {
  ConfigChanges c;
  c.qrzCredentials =
      a.QRZUsername != b.QRZUsername || a.QRZPassword != b.QRZPassword || enabledIn(a, "qrz") != enabledIn(b, "qrz");
  c.hamqthCredentials = a.HamQTHUsername != b.HamQTHUsername || a.HamQTHPassword != b.HamQTHPassword ||
                        enabledIn(a, "hamqth") != enabledIn(b, "hamqth");
  // The remaining GPS settings, such as GPSAutoApply and GPSStaleSeconds, do not set this flag.
  c.gps = a.GPSPort != b.GPSPort || a.GPSBaud != b.GPSBaud || a.GPSAutoConnect != b.GPSAutoConnect;
  c.cluster = a.DXClusterHost != b.DXClusterHost || a.DXClusterPort != b.DXClusterPort ||
              a.DXClusterLoginName != b.DXClusterLoginName || a.DXClusterUseTLS != b.DXClusterUseTLS ||
              a.DXClusterPostLogin != b.DXClusterPostLogin || enabledIn(a, "dxcluster") != enabledIn(b, "dxcluster");
  c.bind = a.BindAddress != b.BindAddress || a.Port != b.Port || a.AllowShackNetwork != b.AllowShackNetwork ||
           a.LANAuthToken != b.LANAuthToken;
  // Both sides are normalised, so two spellings of the same mode do not count as a change.
  c.browser = normalizeBrowserLaunchMode(a.BrowserLaunchMode) != normalizeBrowserLaunchMode(b.BrowserLaunchMode);
  return c;
}

// An empty error text means there is nothing to report for that part. The errors are added
// whatever the change flags say, so a shack error shows even when bind is false.
std::string configAppliedMessage(const ConfigChanges& changes, const std::string& shackError,
                                 const std::string& connectorError, const std::string& gpsError) {
  std::string m = "Configuration saved and enabled services were applied immediately.";
  if (changes.bind) m += " Shack-network access was reapplied using the saved adapter, port, and token.";
  if (!shackError.empty()) m += " Shack-network access needs attention: " + shackError;
  if (changes.browser) m += " The browser-launch preference will take effect the next time the application is opened.";
  if (!connectorError.empty()) m += " One or more optional connectors need attention: " + connectorError;
  if (!gpsError.empty()) m += " GPS needs attention: " + gpsError;
  return m;
}

void syncSavedPasswords(appConfig& cfg) {
  auto sync = [](bool remember, const std::string& plain, std::string& protectedForm, bool& saved) {
    // Without consent to remember, the protected form is wiped too. The plain password is left as
    // it is in either case.
    if (!remember) protectedForm.clear();
    // Either form is enough: with remember on, an empty plain password and a protected one
    // present, saved is true.
    saved = remember && (!plain.empty() || !protectedForm.empty());
  };
  sync(cfg.RememberDXPassword, cfg.DXClusterPassword, cfg.DXPasswordProtected, cfg.DXPasswordSaved);
  sync(cfg.RememberQRZPassword, cfg.QRZPassword, cfg.QRZPasswordProtected, cfg.QRZPasswordSaved);
  sync(cfg.RememberHamQTHPassword, cfg.HamQTHPassword, cfg.HamQTHPasswordProtected, cfg.HamQTHPasswordSaved);
}

nlohmann::ordered_json configForReading(const appConfig& cfg) {
  // Works on a copy, because the caller's configuration must keep its secrets.
  appConfig shown = cfg;
  shown.DXClusterPassword.clear();
  shown.QRZPassword.clear();
  shown.HamQTHPassword.clear();
  shown.DXPasswordProtected.clear();
  shown.QRZPasswordProtected.clear();
  shown.HamQTHPasswordProtected.clear();
  shown.LANAuthToken.clear();
  nlohmann::ordered_json encoded = configToJSON(shown);
  // `lan_auth_token_saved` takes the token's place in the member order.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (auto& [key, value] : encoded.items()) {
    // An ordered object appends new keys at its end, so copying member by member is what lets the
    // additional one land in the middle.
    out[key] = value;
    // Reads cfg and not shown, whose token has already been cleared.
    if (key == "auto_connect_on_start") out["lan_auth_token_saved"] = !cfg.LANAuthToken.empty();
  }
  return out;
}

}  // namespace lumivar
