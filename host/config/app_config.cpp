/*
 * Holds the fixed tables that settings are checked against, and builds the default configuration
 * from them. The tables are function-local statics handed out by const reference, so they exist
 * from their first use and callers share one copy.
 */
#include "config/app_config.hpp"

namespace lumivar {

namespace {

// Leaves Enabled false and URL and Path empty. As the {} entries do the same, no module is
// switched on by default.
moduleConfig mod(const char* address, int64_t port, const char* protocol, int64_t pollMS = 0) {
  moduleConfig m;
  m.Address = address;
  m.Port = port;
  m.Protocol = protocol;
  m.PollMS = pollMS;
  return m;
}

}  // namespace

const std::map<std::string, moduleConfig>& knownModuleKeys() {
  // The keys also serve as the list of permitted modules: validateSubmittedConfig erases entries
  // whose key is not here.
  static const std::map<std::string, moduleConfig> keys{
      {"noaa", {}},
      {"geocoding", {}},
      {"wsjtx", mod("127.0.0.1", 2237, "")},
      {"n1mm", mod("127.0.0.1", 12060, "")},
      {"generic_udp", mod("127.0.0.1", 12061, "")},
      {"dxcluster", {}},
      {"qrz", {}},
      {"hamqth", {}},
      {"updates", {}},
      {"gridtracker", mod("127.0.0.1", 2238, "wsjtx_udp")},
      {"n3fjp", mod("127.0.0.1", 1100, "n3fjp_tcp")},
      {"fldigi", mod("127.0.0.1", 7362, "xmlrpc", 1500)},
      {"log4om", mod("127.0.0.1", 2249, "adif_udp")},
      {"hrd", mod("127.0.0.1", 2333, "auto_udp")},
      {"dxlab", mod("127.0.0.1", 52002, "auto_udp")},
      {"wintest", mod("127.0.0.1", 9871, "auto_udp")},
      {"writelog", mod("127.0.0.1", 12062, "auto_udp")},
      {"adif_watch", mod("", 0, "adif_file", 1500)},
  };
  return keys;
}

const std::set<std::string>& loggerSourceKeys() {
  static const std::set<std::string> keys{"wsjtx",  "gridtracker", "n1mm",  "generic_udp", "n3fjp",    "fldigi",
                                          "log4om", "hrd",         "dxlab", "wintest",     "writelog", "adif_watch"};
  return keys;
}

const std::vector<int64_t>& supportedGPSBauds() {
  static const std::vector<int64_t> bauds{4800, 9600, 19200, 38400, 57600, 115200};
  return bauds;
}

appConfig defaultConfig() {
  appConfig c;
  c.BindAddress = "127.0.0.1";
  c.Port = kDefaultPort;
  c.AutoConnectOnStart = true;
  // Copies the table, so later edits to a configuration leave the defaults alone.
  c.Modules = knownModuleKeys();
  c.DXClusterHost = kDefaultDXClusterHost;
  c.DXClusterPort = 7373;
  c.ActiveLogger = "manual";
  c.LoggerAutoStart = true;
  c.AutoCallbookLookup = true;
  c.PreferredCallbook = "auto";
  c.BrowserLaunchMode = "webview2";
  c.BrowserPreferenceVersion = kBrowserPreferenceVersion;
  c.GPSBaud = 4800;
  c.GPSAutoApply = true;
  c.GPSStaleSeconds = 15;
  // Members not set above keep their initialisers: credentials and token are empty, and TLS and
  // shack-network access are off.
  return c;
}

}  // namespace lumivar
