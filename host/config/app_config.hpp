// The operator's settings: the configuration record, its per-module entries, the fixed key tables and
// the defaults. The JSON form lists the members in declaration order.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace lumivar {

struct moduleConfig {
  bool Enabled = false;
  std::string Address;
  int64_t Port = 0;
  std::string URL;
  std::string Path;
  int64_t PollMS = 0;
  std::string Protocol;

  bool operator==(const moduleConfig&) const = default;
};

struct appConfig {
  std::string BindAddress;
  int64_t Port = 0;
  bool AutoConnectOnStart = false;
  std::string LANAuthToken;
  bool AllowShackNetwork = false;
  std::string Callsign;
  std::string Grid;
  std::map<std::string, moduleConfig> Modules;
  std::string DXClusterHost;
  int64_t DXClusterPort = 0;
  std::string DXClusterLoginName;
  bool DXClusterUseTLS = false;
  std::string DXClusterPostLogin;
  std::string DXClusterPassword;
  bool RememberDXPassword = false;
  std::string DXPasswordProtected;
  bool DXPasswordSaved = false;
  std::string QRZUsername;
  std::string QRZPassword;
  bool RememberQRZPassword = false;
  std::string QRZPasswordProtected;
  bool QRZPasswordSaved = false;
  std::string HamQTHUsername;
  std::string HamQTHPassword;
  bool RememberHamQTHPassword = false;
  std::string HamQTHPasswordProtected;
  bool HamQTHPasswordSaved = false;
  std::string UpdateManifestURL;
  std::string ActiveLogger;
  bool LoggerAutoStart = false;
  bool AutoCallbookLookup = false;
  std::string PreferredCallbook;
  std::string BrowserLaunchMode;
  int64_t BrowserPreferenceVersion = 0;
  std::string GPSPort;
  int64_t GPSBaud = 0;
  bool GPSAutoConnect = false;
  bool GPSAutoApply = false;
  bool GPSAutoRecalculate = false;
  int64_t GPSStaleSeconds = 0;

  bool operator==(const appConfig&) const = default;
};

inline constexpr int64_t kDefaultPort = 17835;
inline constexpr int64_t kBrowserPreferenceVersion = 3;
/** A public DX-cluster node offered until the operator picks another. */
inline constexpr const char* kDefaultDXClusterHost = "dxc.nc7j.com";

/** The 18 module keys the configuration may hold, in ascending order, with their default entries. */
const std::map<std::string, moduleConfig>& knownModuleKeys();
/** The 12 keys of station software whose data feed the logger tables. */
const std::set<std::string>& loggerSourceKeys();
/** GPS serial speeds the host accepts. */
const std::vector<int64_t>& supportedGPSBauds();

/** A complete configuration holding every default. */
appConfig defaultConfig();

}  // namespace lumivar
