// One contact shape for every logger: the many names programs use for a call sign, grid, band, mode,
// frequency and so on are mapped onto twelve fields.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumivar {

/** Output field → accepted input keys, first match wins. */
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& loggerContactAliases();

/** The value as text the way the contact table compares it: a text as is, a number in its shortest
 *  form, a boolean as "true"/"false", null as empty (a JSON null is no value), structures as JSON. */
std::string contactText(const nlohmann::json& v);

/** The contact fields of an event's data, or nothing for absent (non-object) input. Keys are matched
 *  trimmed and lower-cased; a null or blank value is skipped so the next alias can supply the field.
 *  An unsigned frequency (hertz) becomes megahertz, and a floating-point one above 100000 too; call
 *  sign and grid are trimmed and upper-cased, and dropped when empty. */
std::optional<nlohmann::json> normalizeLoggerContact(const nlohmann::json& data);

}  // namespace lumivar
