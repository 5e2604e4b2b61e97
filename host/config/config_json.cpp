/*
 * Converts the configuration record to and from JSON, with kMembers as the single list that both
 * directions walk. configToJSON visits the rows in order and writes each through its member
 * pointer; decodeConfigJSON looks each row's key up in the parsed document and fills the same
 * pointer. Modules sit outside the table because they are a map of records, with moduleToJSON and
 * decodeModule as their pair. A decoding failure is returned as an Error naming the member, and
 * nothing decoded up to then reaches the caller.
 */
#include "config/config_json.hpp"

#include <array>
#include <limits>
#include <variant>

#include "common/bounded_json.hpp"

namespace lumivar {

namespace {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

using MemberPtr = std::variant<std::string appConfig::*, int64_t appConfig::*, bool appConfig::*>;

// The alternative held by ptr fixes the JSON type a key must have, so a new string, integer or
// bool setting needs just one more row here.
struct Member {
  const char* key;
  MemberPtr ptr;
  bool omitEmpty;
};

// Every member but Modules, in declaration order; Modules is written after Grid.
const Member kMembers[] = {
    {"bind_address", &appConfig::BindAddress, false},
    {"port", &appConfig::Port, false},
    {"auto_connect_on_start", &appConfig::AutoConnectOnStart, false},
    {"lan_auth_token", &appConfig::LANAuthToken, true},
    {"allow_shack_network", &appConfig::AllowShackNetwork, true},
    {"callsign", &appConfig::Callsign, true},
    {"grid", &appConfig::Grid, true},
    {"dx_cluster_host", &appConfig::DXClusterHost, true},
    {"dx_cluster_port", &appConfig::DXClusterPort, true},
    {"dx_cluster_login_name", &appConfig::DXClusterLoginName, true},
    {"dx_cluster_use_tls", &appConfig::DXClusterUseTLS, true},
    {"dx_cluster_post_login", &appConfig::DXClusterPostLogin, true},
    {"dx_cluster_password", &appConfig::DXClusterPassword, true},
    {"remember_dx_cluster_password", &appConfig::RememberDXPassword, true},
    {"dx_cluster_password_protected", &appConfig::DXPasswordProtected, true},
    {"dx_cluster_password_saved", &appConfig::DXPasswordSaved, true},
    {"qrz_username", &appConfig::QRZUsername, true},
    {"qrz_password", &appConfig::QRZPassword, true},
    {"remember_qrz_password", &appConfig::RememberQRZPassword, true},
    {"qrz_password_protected", &appConfig::QRZPasswordProtected, true},
    {"qrz_password_saved", &appConfig::QRZPasswordSaved, true},
    {"hamqth_username", &appConfig::HamQTHUsername, true},
    {"hamqth_password", &appConfig::HamQTHPassword, true},
    {"remember_hamqth_password", &appConfig::RememberHamQTHPassword, true},
    {"hamqth_password_protected", &appConfig::HamQTHPasswordProtected, true},
    {"hamqth_password_saved", &appConfig::HamQTHPasswordSaved, true},
    {"update_manifest_url", &appConfig::UpdateManifestURL, true},
    {"active_logger", &appConfig::ActiveLogger, true},
    {"logger_auto_start", &appConfig::LoggerAutoStart, false},
    {"auto_callbook_lookup", &appConfig::AutoCallbookLookup, false},
    {"preferred_callbook", &appConfig::PreferredCallbook, true},
    {"browser_launch_mode", &appConfig::BrowserLaunchMode, true},
    {"browser_preference_version", &appConfig::BrowserPreferenceVersion, true},
    {"gps_port", &appConfig::GPSPort, true},
    {"gps_baud", &appConfig::GPSBaud, true},
    {"gps_auto_connect", &appConfig::GPSAutoConnect, true},
    {"gps_auto_apply", &appConfig::GPSAutoApply, false},
    {"gps_auto_recalculate", &appConfig::GPSAutoRecalculate, true},
    {"gps_stale_seconds", &appConfig::GPSStaleSeconds, true},
};
// This counts table rows, not members written, so it must change when a row is added or removed
// before grid.
constexpr size_t kModulesAfter = 7;  // "modules" follows the first seven members (after grid)

// Empty means equal to a value-initialised T: "" for strings, 0 for integers, false for flags.
template <class T>
bool isEmpty(const T& v) {
  return v == T{};
}

void encodeMember(ojson& out, const Member& m, const appConfig& cfg) {
  std::visit(
      [&](auto ptr) {
        const auto& v = cfg.*ptr;
        // With omitEmpty a false flag leaves no key, so a reader cannot tell it from a missing
        // one. Rows such as auto_connect_on_start therefore have omitEmpty off, and their false
        // reaches the file.
        if (!(m.omitEmpty && isEmpty(v))) out[m.key] = v;
      },
      m.ptr);
}

bool readString(const json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

// Accepts whole numbers within int64_t and leaves out untouched otherwise. A fraction such as
// 18000.5 matches neither branch and is refused.
bool readInt(const json& v, int64_t& out) {
  // The unsigned test has to come first, because is_number_integer is also true for unsigned
  // values. 9223372036854775808, one above the int64_t maximum, is refused here instead of turning
  // negative.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  if (v.is_number_integer()) {
    out = v.get<int64_t>();
    return true;
  }
  return false;
}

// Only true and false pass; 0, 1 and "true" count as the wrong type.
bool readBool(const json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

Error typeError(const std::string& key) { return Error{"configuration member " + key + " has the wrong type"}; }

// Starts from a fresh moduleConfig, not from the default entry of that name, so fields the file
// leaves out do not pick up that module's defaults.
Result<moduleConfig> decodeModule(const std::string& name, const json& v) {
  moduleConfig m;
  if (v.is_null()) return m;
  if (!v.is_object()) return typeError("modules." + name);
  struct Field {
    const char* key;
    std::variant<std::string moduleConfig::*, int64_t moduleConfig::*, bool moduleConfig::*> ptr;
  };
  static const std::array<Field, 7> kFields{{
      {"enabled", &moduleConfig::Enabled},
      {"address", &moduleConfig::Address},
      {"port", &moduleConfig::Port},
      {"url", &moduleConfig::URL},
      {"path", &moduleConfig::Path},
      {"poll_ms", &moduleConfig::PollMS},
      {"protocol", &moduleConfig::Protocol},
  }};
  for (const auto& f : kFields) {
    auto it = v.find(f.key);
    // A null field is treated like a missing one and keeps the value m started with.
    if (it == v.end() || it->is_null()) continue;
    bool ok = std::visit(
        [&](auto ptr) {
          auto& target = m.*ptr;
          using T = std::decay_t<decltype(target)>;
          // One of these three branches is compiled for each pointer type, so the reader called
          // always matches the target field.
          if constexpr (std::is_same_v<T, std::string>) return readString(*it, target);
          if constexpr (std::is_same_v<T, int64_t>) return readInt(*it, target);
          if constexpr (std::is_same_v<T, bool>) return readBool(*it, target);
        },
        f.ptr);
    // The error carries the full path, for example modules.wsjtx.port.
    if (!ok) return typeError("modules." + name + "." + f.key);
  }
  return m;
}

}  // namespace

Result<moduleConfig> decodeModuleJSON(const std::string& name, const json& v) { return decodeModule(name, v); }

// enabled is written even when false, so an otherwise empty entry becomes {"enabled":false} and
// its name stays in the file.
ojson moduleToJSON(const moduleConfig& m) {
  ojson o = ojson::object();
  o["enabled"] = m.Enabled;
  if (!m.Address.empty()) o["address"] = m.Address;
  if (m.Port != 0) o["port"] = m.Port;
  if (!m.URL.empty()) o["url"] = m.URL;
  if (!m.Path.empty()) o["path"] = m.Path;
  if (m.PollMS != 0) o["poll_ms"] = m.PollMS;
  if (!m.Protocol.empty()) o["protocol"] = m.Protocol;
  return o;
}

ojson configToJSON(const appConfig& cfg) {
  ojson out = ojson::object();
  size_t index = 0;
  for (const auto& m : kMembers) {
    encodeMember(out, m, cfg);
    // The count rises for omitted members too, so modules keeps its place when callsign and grid
    // are empty. An empty map is still written, as {}.
    if (++index == kModulesAfter) {
      ojson mods = ojson::object();
      for (const auto& [key, m] : cfg.Modules) mods[key] = moduleToJSON(m);  // std::map: ascending
      out["modules"] = std::move(mods);
    }
  }
  return out;
}

Result<DecodedConfig> decodeConfigJSON(std::string_view text) {
  // The JSON reader takes a NUL byte for the end of its input, so "{...}\0anything" would read as the
  // object alone and the rest be lost at the next save. No JSON text holds a raw NUL.
  if (text.find('\0') != std::string_view::npos) return Error{"configuration has bytes after its JSON value"};
  auto parsed = parseBoundedJSON(text);
  if (!parsed) return Error{"configuration is " + parsed.message()};
  json doc = std::move(*parsed);
  DecodedConfig out;
  // A bare null is a valid text holding no settings: present stays empty and there is no error.
  if (doc.is_null()) return out;
  if (!doc.is_object()) return Error{"configuration is not a JSON object"};
  for (const auto& m : kMembers) {
    auto it = doc.find(m.key);
    // Null members are not added to present, so {"port":null} decodes like {}.
    if (it == doc.end() || it->is_null()) continue;
    bool ok = std::visit(
        [&](auto ptr) {
          auto& target = out.values.*ptr;
          using T = std::decay_t<decltype(target)>;
          if constexpr (std::is_same_v<T, std::string>) return readString(*it, target);
          if constexpr (std::is_same_v<T, int64_t>) return readInt(*it, target);
          if constexpr (std::is_same_v<T, bool>) return readBool(*it, target);
        },
        m.ptr);
    // The first wrong type ends the decoding, even if the members before it were good.
    if (!ok) return typeError(m.key);
    // Recording the key lets a caller tell an explicit false or 0 from a setting the file does not
    // mention.
    out.present.insert(m.key);
  }
  if (auto it = doc.find("modules"); it != doc.end() && !it->is_null()) {
    if (!it->is_object()) return typeError("modules");
    // Names are not checked against a list of known modules here, so an entry such as "bogus" is
    // kept in values.Modules and dropping it is left to the caller.
    for (const auto& [name, value] : it->items()) {
      auto m = decodeModule(name, value);
      if (!m) return Error{m.message()};
      out.values.Modules[name] = *m;
    }
    out.present.insert("modules");
  }
  return out;
}

}  // namespace lumivar
