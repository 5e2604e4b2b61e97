// Text payloads of loggers and bridges: a JSON object, key=value (or key: value) lines, ADIF records,
// N1MM+ XML, or WSJT-X binary on a port that takes anything. Pure functions; outside text enters as
// valid UTF-8.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "integrations/decoded_payload.hpp"

namespace lumivar {

/** A copy with every key trimmed and lower-cased; values unchanged. When two keys collide, the one
 *  later in key order wins. */
nlohmann::json normalizeKeys(const nlohmann::json& object);

/** Items cut at line breaks, ";" and "|", each split at its first "=" (else its first ":"): trimmed,
 *  lower-case key → trimmed value. Items without a separator are ignored; a later key overwrites. */
std::map<std::string, std::string> parseKeyValueItems(std::string_view text);

/** A JSON object (keys normalised; top-level numbers as floating point, so 14074 stays 14074 kHz),
 *  else key=value items, else the whole trimmed payload under `text`. */
nlohmann::json parseGenericLoggerPayload(std::string_view payload);

/** WSJT-X binary, ADIF, N1MM+ XML with at least one recorded field, or else a "message" of
 *  parseGenericLoggerPayload. */
decodedPayload parseFlexibleLoggerPayload(std::string_view payload);

}  // namespace lumivar
