/*
 * Builds XML-RPC calls and turns their replies into JSON values. xmlRPCCall puts the body from
 * xmlRPCRequestBody into a POST, sends it through the shared client and hands a complete reply to
 * parseXMLRPCResponse. That parser repairs the text, rejects faults and foreign documents, then
 * tries the typed children of the first value in a fixed order before falling back to its bare
 * text.
 */
#include "integrations/xmlrpc.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>

#include "common/text.hpp"
#include "integrations/n3fjp_protocol.hpp"
#include "integrations/utf8_text.hpp"

namespace lumivar {

namespace {

// The child element's text when the element exists and its text is not empty.
std::optional<std::string> typedText(pugi::xml_node value, const char* type) {
  pugi::xml_node n = value.child(type);
  if (!n) return std::nullopt;
  std::string text = n.child_value();
  // An empty element counts as absent, so the caller goes on to the other types and at last to the
  // value's own text, which yields "".
  if (text.empty()) return std::nullopt;
  return text;
}

// std::from_chars accepts neither leading space nor "+", so both are removed first. The whole text
// must be a number in range: " +7 " gives 7, while "12x" and an overflow give 0.
int64_t parseInteger(const std::string& text) {
  std::string t = trimSpace(text);
  if (!t.empty() && t.front() == '+') t.erase(0, 1);
  int64_t n = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  return ec == std::errc() && end == t.data() + t.size() ? n : 0;
}

double parseDouble(const std::string& text) {
  std::string t = trimSpace(text);
  if (t.empty()) return 0;
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  // Trailing characters give 0, and so do "inf" and "nan", which JSON has no number for.
  if (end != t.c_str() + t.size() || !std::isfinite(d)) return 0;
  return d;
}

}  // namespace

std::string xmlRPCRequestBody(std::string_view method, const std::optional<std::string>& argument) {
  std::string params;
  if (argument) params = "<params><param><value><string>" + xmlEscape(*argument) + "</string></value></param></params>";
  return "<?xml version=\"1.0\"?><methodCall><methodName>" + std::string(method) + "</methodName>" + params +
         "</methodCall>";
}

Result<nlohmann::json> parseXMLRPCResponse(std::string_view body) {
  std::string text = validUTF8(body);
  pugi::xml_document doc;
  // The document is parsed inside `text` and points into it, so `text` must outlive every node;
  // the values returned are copies. Without parse_ws_pcdata, text made only of white space is
  // dropped.
  auto parsed = doc.load_buffer_inplace(text.data(), text.size(),
                                        pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol, pugi::encoding_utf8);
  if (!parsed) return Error{std::string("malformed XML-RPC reply: ") + parsed.description()};
  pugi::xml_node response = doc.document_element();
  if (std::string_view(response.name()) != "methodResponse") return Error{"not an XML-RPC method response"};
  if (response.child("fault")) return Error{"XML-RPC fault"};
  pugi::xml_node value = response.child("params").child("param").child("value");
  if (!value) return nlohmann::json("");
  if (auto s = typedText(value, "string")) return nlohmann::json(*s);
  if (auto d = typedText(value, "double")) return nlohmann::json(parseDouble(*d));
  for (const char* type : {"int", "i4", "i8"}) {
    if (auto i = typedText(value, type)) return nlohmann::json(parseInteger(*i));
  }
  if (auto b = typedText(value, "boolean")) return nlohmann::json(*b == "1");
  // Untyped: the value's own text, outside any child element.
  std::string own;
  for (pugi::xml_node n = value.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) own += n.value();
  }
  return nlohmann::json(trimSpace(own));
}

Result<nlohmann::json> xmlRPCCall(const IntegrationHTTPClient& client, const FetchControl& control,
                                  const std::string& url, std::string_view method,
                                  const std::optional<std::string>& argument) {
  OutboundRequest request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"Content-Type", "text/xml"}};
  request.body = xmlRPCRequestBody(method, argument);
  request.maxBytes = kXMLRPCReplyCap;
  request.onlyOK = true;
  request.control = control;
  OutboundReply reply = client.send(request);
  if (!reply.ok()) return Error{fetchErrorText(reply)};
  // ok() is checked first, so a failed request reports its own error. A reply cut at the cap is
  // refused before parsing; the wording has to follow kXMLRPCReplyCap.
  if (reply.truncated) return Error{"XML-RPC reply larger than 1 MiB"};
  return parseXMLRPCResponse(reply.body);
}

}  // namespace lumivar
