/*
 * Turns a logger's datagram into JSON, and holds no state between calls. The flexible entry point
 * tries the most recognisable formats first and hands whatever is left to the generic one, which
 * tries a JSON object, then key=value items, then plain text. Input that no format fits therefore
 * still gives a result instead of an error.
 */
#include "integrations/payload_decoders.hpp"

#include "common/text.hpp"
#include "integrations/adif_reader.hpp"
#include "integrations/n1mm_decoder.hpp"
#include "integrations/utf8_text.hpp"
#include "integrations/wsjtx_decoder.hpp"

namespace lumivar {

namespace {

// Deeper structure than any logger sends is dropped while parsing: a datagram of nested brackets must
// not turn into a value that every later copy and dump walks recursively.
constexpr int kMaxJSONDepth = 16;

bool isSeparator(char c) { return c == '\n' || c == '\r' || c == ';' || c == '|'; }

}  // namespace

nlohmann::json normalizeKeys(const nlohmann::json& object) {
  nlohmann::json out = nlohmann::json::object();
  if (!object.is_object()) return out;
  for (const auto& [k, v] : object.items()) out[toLower(trimSpace(k))] = v;
  return out;
}

std::map<std::string, std::string> parseKeyValueItems(std::string_view text) {
  std::map<std::string, std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && !isSeparator(text[j])) ++j;
    std::string_view item = text.substr(i, j - i);
    i = j + 1;
    if (trimSpace(item).empty()) continue;
    size_t cut = item.find('=');
    if (cut == std::string_view::npos) cut = item.find(':');
    if (cut == std::string_view::npos) continue;
    out[toLower(trimSpace(item.substr(0, cut)))] = trimSpace(item.substr(cut + 1));
  }
  return out;
}

nlohmann::json parseGenericLoggerPayload(std::string_view payload) {
  std::string text = validUTF8(payload);
  auto keepShallow = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) { return depth <= kMaxJSONDepth; };
  // With exceptions off, malformed JSON comes back as a discarded value, fails is_object() and
  // falls through to the key=value reading.
  nlohmann::json doc = nlohmann::json::parse(text, keepShallow, false);
  if (doc.is_object()) {
    nlohmann::json out = normalizeKeys(doc);
    for (auto& [k, v] : out.items()) {
      if (v.is_number()) v = v.get<double>();
    }
    return out;
  }
  std::string trimmed = trimSpace(text);
  nlohmann::json out = nlohmann::json::object();
  for (auto& [k, v] : parseKeyValueItems(trimmed)) out[k] = std::move(v);
  if (out.empty()) out["text"] = trimmed;
  return out;
}

decodedPayload parseFlexibleLoggerPayload(std::string_view payload) {
  // Tested on the raw bytes, because validUTF8 would replace this signature.
  if (payload.size() >= 4 && payload.substr(0, 4) == std::string_view("\xAD\xBC\xCB\xDA", 4))
    return parseWSJTX(payload);
  std::string text = trimSpace(validUTF8(payload));
  std::string upper = toUpperASCII(text);
  if (upper.find("<EOR>") != std::string::npos ||
      (upper.find("<CALL:") != std::string::npos && containsADIFTag(text))) {
    return {"adif", parseADIFLastRecord(text)};
  }
  if (!text.empty() && text[0] == '<') {
    decodedPayload xml = parseN1MM(text);
    // "root" alone makes a size of 1, so XML without a recorded field goes on to the generic
    // reading.
    if (xml.data.size() > 1) return xml;
  }
  return {"message", parseGenericLoggerPayload(payload)};
}

}  // namespace lumivar
