/*
 * Cuts the N3FJP byte stream into command blocks, reads each block into an event type and flat
 * fields, and builds the texts sent back. The block reader is the one stateful part: it carries an
 * unfinished tail from one chunk to the next. Its blocks are meant for the command parser, which
 * walks whatever tree pugixml could build and then resolves a control and value pair into a named
 * field.
 */
#include "integrations/n3fjp_protocol.hpp"

#include <pugixml.hpp>

#include "common/text.hpp"
#include "integrations/utf8_text.hpp"

namespace lumivar {

namespace {

constexpr std::string_view kEndTag = "</CMD>";

std::string_view trimView(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Where "</CMD>" (any case) starts at or after `from`, or npos.
size_t findEndTag(std::string_view text, size_t from) {
  while (from < text.size()) {
    size_t lt = text.find('<', from);
    // Fewer than six characters left cannot hold the tag; the reader keeps such a tail and
    // searches it again with the next chunk.
    if (lt == std::string_view::npos || text.size() - lt < kEndTag.size()) return std::string_view::npos;
    if (equalFold(text.substr(lt, kEndTag.size()), kEndTag)) return lt;
    from = lt + 1;
  }
  return std::string_view::npos;
}

// Counts the element itself and its element ancestors, stopping at the document node: X in
// <CMD><X> has depth 2.
int elementDepth(pugi::xml_node n) {
  int depth = 0;
  for (; n && n.type() == pugi::node_element; n = n.parent()) ++depth;
  return depth;
}

}  // namespace

std::string n3fjpGreeting() {
  return "<CMD><PROGRAM></CMD>"
         "<CMD><SETUPDATESTATE><VALUE>TRUE</VALUE></CMD>"
         "<CMD><READBMF></CMD>"
         "<CMD><READ><CONTROL>TXTENTRYCALL</CONTROL></CMD>"
         "<CMD><READ><CONTROL>TXTENTRYGRID</CONTROL></CMD>"
         "<CMD><READ><CONTROL>TXTENTRYNAME</CONTROL></CMD>"
         "<CMD><READ><CONTROL>TXTENTRYQTH</CONTROL></CMD>"
         "<CMD><READ><CONTROL>TXTENTRYSTATE</CONTROL></CMD>"
         "<CMD><READ><CONTROL>TXTENTRYCOUNTRY</CONTROL></CMD>"
         "\r\n";
}

// With both arguments empty only the CR LF is returned, so a caller with nothing to write should
// check beforehand.
std::string n3fjpWriteBack(std::string_view call, std::string_view grid) {
  std::string out;
  if (!call.empty()) {
    out += "<CMD><UPDATE><CONTROL>TXTENTRYCALL</CONTROL><VALUE>" + xmlEscape(call) +
           "</VALUE></CMD><CMD><ACTION><VALUE>CALLTAB</VALUE></CMD>";
  }
  if (!grid.empty()) out += "<CMD><UPDATE><CONTROL>TXTENTRYGRID</CONTROL><VALUE>" + xmlEscape(grid) + "</VALUE></CMD>";
  out += "\r\n";
  return out;
}

// One pass over the input, so the ampersands it inserts are not escaped a second time. Text that
// is already escaped does change: "&lt;" becomes "&amp;lt;".
std::string xmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
        out += "&#x9;";
        break;
      case '\n':
        out += "&#xA;";
        break;
      case '\r':
        out += "&#xD;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Only the unsearched part of the pending text is scanned, so a long block arriving in small
// chunks is not reread from its start. With 11 bytes left over, scanned_ becomes 6: the last five
// bytes, the longest unfinished piece of the six-byte tag, are looked at again.
Status n3fjpBlockReader::append(std::string_view chunk, std::vector<std::string>& blocks) {
  pending_.append(chunk);
  size_t start = 0;
  size_t from = scanned_;
  for (;;) {
    size_t at = findEndTag(pending_, from);
    if (at == std::string::npos) break;
    size_t end = at + kEndTag.size();
    // Trimming drops the line break N3FJP may send between blocks, which would otherwise lead the
    // next one.
    blocks.push_back(validUTF8(trimView(std::string_view(pending_).substr(start, end - start))));
    start = end;
    from = end;
  }
  // Erased once after the loop, since start and from are offsets into the text as it was.
  pending_.erase(0, start);
  // The last few bytes may be the start of a "</CMD>" that the next chunk completes.
  scanned_ = pending_.size() >= kEndTag.size() ? pending_.size() - (kEndTag.size() - 1) : 0;
  // Measures only the unfinished remainder, so many complete blocks in one chunk do not count.
  // Exactly 65536 bytes already fails.
  if (pending_.size() >= kN3FJPPendingLimit) {
    pending_.clear();
    scanned_ = 0;
    return Error{"N3FJP sent 64 KiB without </CMD>"};
  }
  return {};
}

decodedPayload parseN3FJPCommand(std::string_view block) {
  decodedPayload out;
  out.type = "command";
  std::string text = validUTF8(block);
  pugi::xml_document doc;
  // N3FJP leaves the element inside <CMD> open, so most blocks end in a syntax error; pugixml keeps
  // the tree it built before the fault, which is what a streaming reader would have seen.
  (void)doc.load_buffer_inplace(text.data(), text.size(), pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol,
                                pugi::encoding_utf8);

  // Children are pushed last to first so that they pop in document order; the element count and
  // the rule that a later text replaces an earlier one of the same name depend on it.
  std::vector<pugi::xml_node> stack;
  for (auto child = doc.last_child(); child; child = child.previous_sibling()) stack.push_back(child);
  int elements = 0;
  std::string first;
  while (!stack.empty()) {
    pugi::xml_node n = stack.back();
    stack.pop_back();
    if (n.type() == pugi::node_element) {
      ++elements;
      if (elements == 1) first = toLower(n.name());
      if (elements == 2 && first == "cmd") out.type = toLower(n.name());
      for (auto child = n.last_child(); child; child = child.previous_sibling()) stack.push_back(child);
    } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      pugi::xml_node parent = n.parent();
      // Text directly inside <CMD> has depth 1 and is not a field.
      if (elementDepth(parent) < 2) continue;
      std::string_view value = trimView(n.value());
      if (!value.empty()) out.data[toLower(parent.name())] = std::string(value);
    }
  }
  // Done after the walk because the value usually follows its control. CONTROL TXTENTRYCALL with
  // VALUE k1abc adds txtentrycall = k1abc beside the two original keys.
  if (auto control = out.data.find("control"); control != out.data.end()) {
    std::string name = toLower(trimSpace(control->get<std::string>()));
    if (!name.empty() && name != "<nil>") {
      auto value = out.data.find("value");
      out.data[name] = value != out.data.end() ? *value : nlohmann::json(nullptr);
    }
  }
  return out;
}

}  // namespace lumivar
