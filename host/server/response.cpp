/*
 * Builds the replies handlers send and checks the JSON bodies they receive. A handler collects
 * members in a map, sortedObject fixes their order, and writeJSON encodes them and sets status and
 * headers; writeError is the plain-text counterpart. decodeJSONBody tests type and size before it
 * parses.
 */
#include "server/response.hpp"

#include "common/bounded_json.hpp"
#include "common/text.hpp"

namespace lumivar {

std::string encodeJSONReply(const nlohmann::ordered_json& value) {
  // Compact output with non-ASCII text left as UTF-8. The replace handler matters: the default one
  // throws on invalid UTF-8.
  std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // Outside strings JSON never contains these three characters, so replacing them everywhere only
  // touches string contents.
  std::string out;
  out.reserve(text.size() + 1);
  for (char c : text) {
    switch (c) {
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out += c;
    }
  }
  out += '\n';
  return out;
}

nlohmann::ordered_json sortedObject(JSONMembers members) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // The map iterates in ascending key order and ordered_json keeps insertion order. Nested objects
  // are not reordered.
  for (auto& [key, value] : members) out[key] = std::move(value);
  return out;
}

void writeJSON(HttpResponse& res, const nlohmann::ordered_json& value) {
  res.status = 200;
  res.setHeader("X-Content-Type-Options", "nosniff");
  res.setContent(encodeJSONReply(value), "application/json; charset=utf-8");
}

void writeError(HttpResponse& res, int status, const std::string& message) {
  res.status = status;
  res.setHeader("X-Content-Type-Options", "nosniff");
  res.setContent(message + "\n", "text/plain; charset=utf-8");
}

bool isJSONContentType(const HttpRequest& req) {
  std::string type = req.header("Content-Type");
  auto semi = type.find(';');
  if (semi != std::string::npos) type.resize(semi);
  return equalFold(trimSpace(type), "application/json");
}

Result<nlohmann::json> decodeJSONBody(const HttpRequest& req, size_t limit) {
  if (!isJSONContentType(req)) return Error{"request body must be sent as application/json"};
  // A body of exactly `limit` bytes still passes.
  if (req.bodyTooLarge || req.body.size() > limit) return Error{"request body too large"};
  // Nesting is checked before a tree is built, whatever the route's size limit.
  auto value = parseBoundedJSON(req.body);
  if (!value) return Error{"request body is " + value.message()};
  return value;
}

}  // namespace lumivar
