// JSON form of the configuration record: one table of members drives both encoding (declaration order,
// empty values left out where the member says so) and strict decoding (a value of the wrong type makes
// the whole text undecodable, as a damaged file must be).
#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "config/app_config.hpp"

namespace lumivar {

/** A decoded configuration text: the values it held, and the keys it held with a non-null value
 *  (including "modules"; module entries are in `values.Modules` exactly as the file had them). */
struct DecodedConfig {
  appConfig values;
  std::set<std::string> present;
};

/** Encodes `cfg` with its members in declaration order and the modules in ascending key order. */
nlohmann::ordered_json configToJSON(const appConfig& cfg);

/** Encodes one module entry. */
nlohmann::ordered_json moduleToJSON(const moduleConfig& m);

/** Decodes one module entry (null gives the empty entry); an error when a member has the wrong type. */
Result<moduleConfig> decodeModuleJSON(const std::string& name, const nlohmann::json& v);

/** Decodes a configuration text; an error when it is not a JSON object (or null) or a member has the
 *  wrong type. Unknown members are ignored. */
Result<DecodedConfig> decodeConfigJSON(std::string_view text);

}  // namespace lumivar
