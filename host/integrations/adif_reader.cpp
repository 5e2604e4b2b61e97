#include "integrations/adif_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    // Between a value and the next tag there is usually a blank or a line break: look at a few bytes
    // before handing the search to memchr.
    size_t p = pos;
    size_t near = std::min(t_.size(), pos + 16);
    while (p < near && t_[p] != '<') ++p;
    if (p == near) p = t_.find('<', p);
    if (p == npos) return std::nullopt;
    // The name runs to the first ":" or ">"; every "<" before that delimiter shares the rest of the
    // match, so when this one fails the search resumes after the delimiter. (A plain loop: the
    // library's find_first_of searches the two-character set once per byte.)
    size_t d = p + 1;
    while (d < t_.size() && t_[d] != ':' && t_[d] != '>') ++d;
    if (d == t_.size()) return std::nullopt;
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

namespace {

// True when every byte is ASCII, checked eight bytes at a time: then characters are bytes and the
// counting below is skipped.
bool allASCII(std::string_view t) {
  size_t i = 0;
  for (; i + 8 <= t.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, t.data() + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) return false;
  }
  for (; i < t.size(); ++i) {
    if (static_cast<unsigned char>(t[i]) >= 0x80) return false;
  }
  return true;
}

using adifField = std::pair<std::string_view, std::string_view>;  // name as written, value

}  // namespace

nlohmann::json parseADIFLastRecord(std::string_view input) {
  // A log of tens of megabytes is read on every change of the file, so the scan keeps only views into
  // the text; the last record alone is copied out at the end.
  std::string repaired;
  std::string_view t = input;
  const bool ascii = allASCII(input);
  if (!ascii) {
    repaired = validUTF8(input);
    t = repaired;
  }
  size_t totalChars = t.size();
  if (!ascii) {
    totalChars = 0;
    for (char c : t) totalChars += startsChar(c) ? 1 : 0;
  }

  adifTagFinder finder(t);
  std::vector<adifField> current;
  std::vector<adifField> last;
  bool haveLast = false;
  size_t pos = 0;
  size_t charsBefore = 0;  // characters before pos, kept up to date as pos only moves forward
  auto moveTo = [&](size_t to) {
    if (ascii) {
      charsBefore = to;
    } else {
      for (size_t i = pos; i < to; ++i) charsBefore += startsChar(t[i]) ? 1 : 0;
    }
    pos = to;
  };
  while (auto tag = finder.next(pos)) {
    moveTo(tag->end);
    bool eor = equalFold(tag->name, "EOR");
    if (eor || equalFold(tag->name, "EOH")) {
      if (eor && !current.empty()) {
        last.swap(current);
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
    size_t end = pos + n;
    if (!ascii) {
      end = pos;
      for (size_t seen = 0; seen < n; ++seen) {
        ++end;
        while (end < t.size() && !startsChar(t[end])) ++end;
      }
    }
    current.emplace_back(tag->name, t.substr(pos, end - pos));
    moveTo(end);
  }
  if (!current.empty()) {
    last.swap(current);
    haveLast = true;
  }
  nlohmann::json out = nlohmann::json::object();
  if (!haveLast) return out;
  // A field written twice in a record: the later one counts.
  std::map<std::string, std::string> fields;
  for (const auto& [name, value] : last) fields[toLower(name)] = std::string(value);
  static const std::map<std::string, std::string> kRenames{
      {"call", "callsign"},   {"gridsquare", "grid"},  {"freq", "frequency"},
      {"rst_rcvd", "rst_in"}, {"rst_sent", "rst_out"}, {"comment", "notes"},
  };
  for (const auto& [k, v] : fields) {
    if (kRenames.count(k) == 0 && !out.contains(k)) out[k] = v;
  }
  // The standard ADIF field wins over a non-standard one that already had the new name.
  for (const auto& [k, v] : fields) {
    if (auto it = kRenames.find(k); it != kRenames.end()) out[it->second] = v;
  }
  return out;
}

}  // namespace lumivar
