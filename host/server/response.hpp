// How every handler answers: JSON on success, a plain-text message on failure.
#pragma once

#include "server/http_message.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "common/result.hpp"

namespace lumivar {

/** JSON text with <, > and & written as \u003c, \u003e, \u0026 (so a reply can never be read as markup)
 *  and invalid UTF-8 replaced, followed by one line break. */
std::string encodeJSONReply(const nlohmann::ordered_json& value);

/** Members of a JSON map; sortedObject writes them in ascending key order. */
using JSONMembers = std::map<std::string, nlohmann::ordered_json>;
nlohmann::ordered_json sortedObject(JSONMembers members);

/** Status 200, "application/json; charset=utf-8", nosniff, the encoded value. */
void writeJSON(HttpResponse& res, const nlohmann::ordered_json& value);

/** The status, "text/plain; charset=utf-8", nosniff, and the message with one line break. */
void writeError(HttpResponse& res, int status, const std::string& message);

/** True when the request's Content-Type is application/json (parameters such as charset allowed). */
bool isJSONContentType(const HttpRequest& req);

/** The request body as JSON: only when sent as application/json, at most `limit` bytes, and a single
 *  well-formed value. The error says which rule failed; handlers usually answer 400 with their own text. */
Result<nlohmann::json> decodeJSONBody(const HttpRequest& req, size_t limit);

}  // namespace lumivar
