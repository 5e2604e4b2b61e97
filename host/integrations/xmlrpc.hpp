// XML-RPC as FLDigi speaks it: a method call with at most one text argument, and the value of the
// first parameter of the reply as text, number or flag.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "services/outbound_http.hpp"

namespace lumivar {

/** Replies are read up to this size; a longer one fails. */
inline constexpr size_t kXMLRPCReplyCap = 1u << 20;

/** "<?xml …?><methodCall><methodName>…</methodName>[<params>…</params>]</methodCall>"; the argument is
 *  sent as an XML-escaped string. */
std::string xmlRPCRequestBody(std::string_view method, const std::optional<std::string>& argument);

/** The value of the first parameter of a method response: a non-empty string, else a double (0 when it
 *  does not parse), else an int/i4/i8 (0 when it does not parse), else a boolean (true for "1"), else the
 *  value's own trimmed text; an empty text without parameters. Errors: malformed XML, a document that
 *  is not a method response, "XML-RPC fault". */
Result<nlohmann::json> parseXMLRPCResponse(std::string_view body);

/** Calls `method` at `url` (with an optional text argument) through the shared outbound client (its
 *  15-second limit, or the control's earlier deadline): "HTTP %d" for a status other than 200, else the
 *  decoded reply or its error. */
Result<nlohmann::json> xmlRPCCall(const IntegrationHTTPClient& client, const FetchControl& control,
                                  const std::string& url, std::string_view method,
                                  const std::optional<std::string>& argument = std::nullopt);

}  // namespace lumivar
