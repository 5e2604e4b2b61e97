/*
 * Implements the request and response types that handlers work with: header lookup and
 * replacement, reply bodies, and decoding of request targets. Both types share the same header
 * helpers, so a lookup ignores case and gives an empty string for an absent name on either side. A
 * target is cut at its delimiters first and percent-decoded piece by piece afterwards. The login
 * form goes through that same splitter, with its body placed behind a "/?" prefix.
 */
#include "server/http_message.hpp"

#include <algorithm>

namespace lumivar {

namespace {

char lowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string firstValue(const HttpHeaders& headers, std::string_view name) {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

// Erasing the whole range first matters because the map allows duplicates: emplace alone would add
// a second value beside the old one.
void replaceHeader(HttpHeaders& headers, const std::string& name, const std::string& value) {
  auto range = headers.equal_range(name);
  headers.erase(range.first, range.second);
  headers.emplace(name, value);
}

}  // namespace

// Folds only A to Z, whatever the locale, so "Host" and "HOST" are equivalent keys while bytes
// above 0x7f compare unchanged.
bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lowerASCII(x) < lowerASCII(y); });
}

bool HttpRequest::hasHeader(std::string_view name) const { return headers.find(name) != headers.end(); }
std::string HttpRequest::header(std::string_view name) const { return firstValue(headers, name); }
size_t HttpRequest::headerCount(std::string_view name) const { return headers.count(name); }
void HttpRequest::setHeader(const std::string& name, const std::string& value) { replaceHeader(headers, name, value); }

// Unlike headers, query names are case-sensitive, and this map's default ordering needs a real
// std::string as the lookup key.
bool HttpRequest::hasParam(std::string_view name) const { return query.find(std::string(name)) != query.end(); }
std::string HttpRequest::param(std::string_view name) const {
  auto it = query.find(std::string(name));
  return it == query.end() ? std::string() : it->second;
}

bool HttpResponse::hasHeader(std::string_view name) const { return headers.find(name) != headers.end(); }
std::string HttpResponse::header(std::string_view name) const { return firstValue(headers, name); }
void HttpResponse::setHeader(const std::string& name, const std::string& value) { replaceHeader(headers, name, value); }

// Clearing the stored body matters because content() prefers it over `body` while the flag is set.
void HttpResponse::setContent(std::string content, const std::string& contentType) {
  body = std::move(content);
  storedBody = {};
  hasStoredBody = false;
  setHeader("Content-Type", contentType);
}

// Keeps only a view of `content`, without copying the bytes.
void HttpResponse::setStoredContent(std::string_view content, const std::string& contentType) {
  body.clear();
  storedBody = content;
  hasStoredBody = true;
  setHeader("Content-Type", contentType);
}

void HttpResponse::redirect(const std::string& location, int code) {
  status = code;
  setHeader("Location", location);
}

std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Two characters must follow the '%', so a trailing "%4" is copied literally. Decoded output
    // is not scanned again: "%2541" becomes "%41", not "A".
    if (c == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]);
      int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += (plusIsSpace && c == '+') ? ' ' : c;
  }
  return out;
}

void splitTarget(std::string_view target, std::string& path, std::multimap<std::string, std::string>& query) {
  auto q = target.find('?');
  std::string_view rawPath = target.substr(0, q);
  if (auto hash = rawPath.find('#'); hash != std::string_view::npos) rawPath = rawPath.substr(0, hash);
  // Decoding after the cut keeps escaped delimiters as data: "/a%3Fb?x=1%262&y" gives path "/a?b",
  // x = "1&2" and y empty. A '+' in the path stays a plus.
  path = percentDecode(rawPath, false);
  query.clear();
  if (q == std::string_view::npos) return;
  std::string_view rest = target.substr(q + 1);
  if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  while (!rest.empty()) {
    auto amp = rest.find('&');
    std::string_view part = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (part.empty()) continue;
    auto eq = part.find('=');
    std::string key = percentDecode(part.substr(0, eq), true);
    std::string value = eq == std::string_view::npos ? std::string() : percentDecode(part.substr(eq + 1), true);
    query.emplace(std::move(key), std::move(value));
  }
}

}  // namespace lumivar
