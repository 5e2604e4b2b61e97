/*
 * Rewrites addresses so that they can be shown without their secrets. redactURLsIn finds the
 * addresses in free text and passes them one at a time to redactURL, which takes the address apart
 * and leaves the query to redactQuery.
 */
#include "services/url_redaction.hpp"

#include "common/text.hpp"

namespace lumivar {

namespace {

bool startsWithFold(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalFold(s.substr(0, prefix.size()), prefix);
}

bool isHTTPAddress(std::string_view s) { return startsWithFold(s, "http://") || startsWithFold(s, "https://"); }

// "a=1&b=2" → "a=***&b=***"; a part without '=' is a bare value and is hidden whole.
std::string redactQuery(std::string_view query) {
  std::string out;
  size_t pos = 0;
  // The <= gives a trailing '&' its empty last part, so "a=1&" becomes "a=***&".
  while (pos <= query.size()) {
    size_t end = query.find('&', pos);
    if (end == std::string_view::npos) end = query.size();
    std::string_view part = query.substr(pos, end - pos);
    // Testing pos as well keeps a leading '&', when out is still empty.
    if (!out.empty() || pos > 0) out += '&';
    // Splits at the first '=', so "p=x=y" becomes "p=***".
    auto eq = part.find('=');
    if (eq != std::string_view::npos) {
      out += part.substr(0, eq);
      out += "=***";
    } else if (!part.empty()) {
      out += "***";
    }
    pos = end + 1;
  }
  return out;
}

}  // namespace

std::string redactURL(std::string_view url) {
  if (!isHTTPAddress(url)) return std::string(url);
  size_t authorityStart = url.find("://") + 3;
  size_t authorityEnd = url.find_first_of("/?#", authorityStart);
  if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
  std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
  // The last '@' ends the user part, so "u:p@q@host" leaves only "host".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);

  std::string_view rest = url.substr(authorityEnd);
  // The fragment goes first, so a '?' inside it is not taken for a query.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  std::string out(url.substr(0, authorityStart));
  out += authority;
  auto q = rest.find('?');
  out += rest.substr(0, q);
  if (q != std::string_view::npos) {
    out += '?';
    out += redactQuery(rest.substr(q + 1));
  }
  return out;
}

std::string redactURLsIn(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t next = std::string_view::npos;
    for (size_t i = pos; i < text.size(); ++i) {
      if ((text[i] == 'h' || text[i] == 'H') && isHTTPAddress(text.substr(i))) {
        next = i;
        break;
      }
    }
    if (next == std::string_view::npos) {
      out += text.substr(pos);
      break;
    }
    out += text.substr(pos, next - pos);
    size_t end = text.find_first_of(" \t\r\n\"'<>`", next);
    if (end == std::string_view::npos) end = text.size();
    out += redactURL(text.substr(next, end - next));
    // An address found is at least seven characters long, so the scan moves forward.
    pos = end;
  }
  return out;
}

}  // namespace lumivar
