#include "integrations/adif_reader.hpp"

#include <charconv>
#include <map>
#include <string>

#include "common/text.hpp"
#include "integrations/utf8_text.hpp"

namespace lumivar {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool startsChar(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
}  // namespace

size_t adifTagFinder::nextGreater(size_t from) {
  // One remembered answer: a search from anywhere between the last start and the ">" it found (or the
  // end, when none was found) has the same answer.
  if (gtKnown_ && from >= gtFrom_ && (gtAt_ == std::string_view::npos || from <= gtAt_)) return gtAt_;
  gtFrom_ = from;
  gtAt_ = t_.find('>', from);
  gtKnown_ = true;
  return gtAt_;
}

std::optional<adifTag> adifTagFinder::next(size_t pos) {
  constexpr auto npos = std::string_view::npos;
  while (pos < t_.size()) {
    size_t p = t_.find('<', pos);
    if (p == npos) return std::nullopt;
    // The name runs to the first ":" or ">"; every "<" before that delimiter shares the rest of the
    // match, so when this one fails the search resumes after the delimiter.
    size_t d = t_.find_first_of(":>", p + 1);
    if (d == npos) return std::nullopt;
    if (d > p + 1) {
      adifTag tag;
      tag.start = p;
      tag.name = t_.substr(p + 1, d - p - 1);
      if (t_[d] == '>') {
        tag.end = d + 1;
        return tag;
      }
      size_t k = d + 1;
      while (k < t_.size() && isDigit(t_[k])) ++k;
      if (k > d + 1 && k < t_.size()) {
        if (t_[k] == '>') {
          tag.length = t_.substr(d + 1, k - d - 1);
          tag.end = k + 1;
          return tag;
        }
        if (t_[k] == ':') {
          size_t g = nextGreater(k + 1);
          if (g != npos && g > k + 1) {
            tag.length = t_.substr(d + 1, k - d - 1);
            tag.end = g + 1;
            return tag;
          }
        }
      }
      // Without a length: ":" and a data type of at least one character up to the ">".
      size_t g = nextGreater(d + 1);
      if (g != npos && g > d + 1) {
        tag.end = g + 1;
        return tag;
      }
    }
    pos = d + 1;
  }
  return std::nullopt;
}

bool containsADIFTag(std::string_view text) { return adifTagFinder(text).next(0).has_value(); }

nlohmann::json parseADIFLastRecord(std::string_view input) {
  std::string text = validUTF8(input);
  std::string_view t(text);
  size_t totalChars = 0;
  for (char c : t) totalChars += startsChar(c) ? 1 : 0;

  adifTagFinder finder(t);
  std::map<std::string, std::string> current;
  std::map<std::string, std::string> last;
  bool haveLast = false;
  size_t pos = 0;
  size_t charsBefore = 0;  // characters before pos, kept up to date as pos only moves forward
  auto moveTo = [&](size_t to) {
    for (size_t i = pos; i < to; ++i) charsBefore += startsChar(t[i]) ? 1 : 0;
    pos = to;
  };
  while (auto tag = finder.next(pos)) {
    moveTo(tag->end);
    std::string upper = toUpperASCII(tag->name);
    if (upper == "EOR" || upper == "EOH") {
      if (upper == "EOR" && !current.empty()) {
        last = std::move(current);
        haveLast = true;
      }
      current.clear();
      continue;
    }
    size_t n = 0;
    const char* lb = tag->length.data();
    const char* le = lb + tag->length.size();
    auto [ptr, ec] = std::from_chars(lb, le, n);
    if (tag->length.empty() || ec != std::errc() || ptr != le || n == 0) continue;
    if (n > totalChars - charsBefore) continue;  // fewer characters left than the length: skipped
    size_t end = pos;
    for (size_t seen = 0; seen < n; ++seen) {
      ++end;
      while (end < t.size() && !startsChar(t[end])) ++end;
    }
    current[toLower(tag->name)] = std::string(t.substr(pos, end - pos));
    moveTo(end);
  }
  if (!current.empty()) {
    last = std::move(current);
    haveLast = true;
  }
  nlohmann::json out = nlohmann::json::object();
  if (!haveLast) return out;
  static const std::map<std::string, std::string> kRenames{
      {"call", "callsign"},   {"gridsquare", "grid"},  {"freq", "frequency"},
      {"rst_rcvd", "rst_in"}, {"rst_sent", "rst_out"}, {"comment", "notes"},
  };
  for (const auto& [k, v] : last) {
    if (kRenames.count(k) == 0 && !out.contains(k)) out[k] = v;
  }
  // The standard ADIF field wins over a non-standard one that already had the new name.
  for (const auto& [k, v] : last) {
    if (auto it = kRenames.find(k); it != kRenames.end()) out[it->second] = v;
  }
  return out;
}

}  // namespace lumivar
