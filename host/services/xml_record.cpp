/*
 * Turns XML text into a tree of XMLElement values. parseXMLRecord lets pugixml build its document,
 * then convert copies it recursively into elements that own their strings, so the result outlives
 * the document.
 */
#include "services/xml_record.hpp"

#include <pugixml.hpp>

#include "common/text.hpp"

namespace lumivar {

namespace {

std::string localName(const char* qualified) {
  std::string_view name(qualified);
  auto colon = name.rfind(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

void convert(const pugi::xml_node& node, XMLElement& out, int depth) {
  out.name = localName(node.name());
  std::string text;
  for (const auto& child : node.children()) {
    auto type = child.type();
    if (type == pugi::node_pcdata || type == pugi::node_cdata) {
      // Pieces of text around child elements are joined before trimming: "a<b/>c" gives "ac".
      text += child.value();
    } else if (type == pugi::node_element && depth < kMaxXMLDepth) {
      out.children.emplace_back();
      // The reference stays valid because the nested call grows only its own element's children.
      convert(child, out.children.back(), depth + 1);
    }
  }
  out.text = trimSpace(text);
}

}  // namespace

const XMLElement* XMLElement::child(std::string_view childName) const {
  for (const auto& c : children) {
    if (c.name == childName) return &c;
  }
  return nullptr;
}

std::string XMLElement::childText(std::string_view childName) const {
  const XMLElement* c = child(childName);
  return c ? c->text : std::string();
}

Result<XMLElement> parseXMLRecord(std::string_view text) {
  pugi::xml_document doc;
  auto parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) return Error{std::string("malformed XML: ") + parsed.description()};
  pugi::xml_node root = doc.document_element();
  if (!root) return Error{"malformed XML: no root element"};
  XMLElement out;
  // The root counts as level 1, so elements at level 64 are kept without their children.
  convert(root, out, 1);
  return out;
}

}  // namespace lumivar
