#include "integrations/n1mm_decoder.hpp"

#include <array>
#include <pugixml.hpp>
#include <vector>

#include "common/text.hpp"
#include "integrations/utf8_text.hpp"

namespace lumivar {

namespace {

// Elements whose text is kept, compared in lower case.
constexpr std::array<std::string_view, 15> kRecorded{
    "freq",     "mode",     "grid",      "call",      "band",       "mycall",     "rxfreq",      "txfreq",
    "callsign", "operator", "frequency", "timestamp", "dxccprefix", "gridsquare", "contestname",
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimView(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The recorded name an element name matches ignoring ASCII case, or empty. No allocation: most
// elements of a contact broadcast are not recorded.
std::string_view recordedName(std::string_view name) {
  for (auto n : kRecorded) {
    if (n.size() == name.size() && equalFold(n, name)) return n;
  }
  return {};
}

}  // namespace

n1mmRecord decodeN1MM(std::string_view payload) {
  n1mmRecord rec;
  std::string text = validUTF8(trimView(payload));
  pugi::xml_document doc;
  // On a syntax error pugixml keeps the part of the tree it built before the fault, which is exactly
  // "what was read so far". Only XML's own entities and character references are expanded; a
  // DOCTYPE's declarations are skipped, never read. Attributes are not used, so not normalised.
  (void)doc.load_buffer_inplace(text.data(), text.size(), pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol,
                                pugi::encoding_utf8);

  // Walk the tree in document order without recursion (a datagram may nest thousands deep). The
  // innermost element of a text node is its parent.
  std::vector<pugi::xml_node> stack;
  stack.reserve(64);
  for (auto child = doc.last_child(); child; child = child.previous_sibling()) stack.push_back(child);
  while (!stack.empty()) {
    pugi::xml_node n = stack.back();
    stack.pop_back();
    if (n.type() == pugi::node_element) {
      // Parsing in place, pugixml ends the buffer on its own terminator: a datagram cut inside an
      // element loses its last byte, which may be half of a character. Names and texts are checked again.
      if (rec.root.empty()) rec.root = validUTF8(n.name());
      for (auto child = n.last_child(); child; child = child.previous_sibling()) stack.push_back(child);
    } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      pugi::xml_node parent = n.parent();
      if (parent.type() != pugi::node_element) continue;
      std::string_view name = recordedName(parent.name());
      if (name.empty()) continue;
      std::string_view value = trimView(n.value());
      if (!value.empty()) rec.fields[std::string(name)] = validUTF8(value);
    }
  }
  return rec;
}

decodedPayload n1mmToPayload(const n1mmRecord& r) {
  decodedPayload p;
  p.type = r.root.empty() ? "xml" : r.root;
  if (!r.root.empty()) p.data["root"] = r.root;
  for (const auto& [k, v] : r.fields) p.data[k] = v;
  return p;
}

decodedPayload parseN1MM(std::string_view payload) { return n1mmToPayload(decodeN1MM(payload)); }

}  // namespace lumivar
