// XML replies as a small tree of elements. Callers look fields up by element name, the way the
// callbooks' and the update manifest's records are described.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace lumivar {

struct XMLElement {
  std::string name;  // local name, without a namespace prefix
  std::string text;  // the element's own character data, trimmed
  std::vector<XMLElement> children;

  /** The first child element of that name, or nullptr. */
  const XMLElement* child(std::string_view childName) const;
  /** The text of the first child of that name, or empty. */
  std::string childText(std::string_view childName) const;
};

/** Elements nested deeper than this are not kept (a reply is never that deep; the cap keeps a hostile
 *  one from exhausting the stack). */
inline constexpr int kMaxXMLDepth = 64;

/** Parses a document into its root element; an error when it is not well-formed XML. No document type
 *  declarations are processed and no outside entities are fetched. */
Result<XMLElement> parseXMLRecord(std::string_view text);

}  // namespace lumivar
