#include "cluster/spot_parser.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "common/clock.hpp"

namespace lumivar {

namespace {

using std::chrono::system_clock;

// White space as the announcement pattern sees it (\s: tab, line feed, form feed, carriage return,
// space) and as words are split (the same plus vertical tab).
bool isPatternSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isWordSpace(char c) { return isPatternSpace(c) || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string upperText(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = upper(c);
  return out;
}

std::string_view trimView(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && isWordSpace(s[b])) ++b;
  while (e > b && isWordSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool startsWithFold(std::string_view s, size_t at, std::string_view word) {
  if (s.size() < at + word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (upper(s[at + i]) != upper(word[i])) return false;
  }
  return true;
}

size_t skipPatternSpace(std::string_view s, size_t i) {
  while (i < s.size() && isPatternSpace(s[i])) ++i;
  return i;
}

// The announcement "DX <ws> de <ws> SPOTTER: REST" (the words DX and de in any case). Gives the spotter
// part and the rest, or false when the line is not an announcement.
bool splitAnnouncement(std::string_view t, std::string_view& spotter, std::string_view& rest) {
  if (!startsWithFold(t, 0, "DX")) return false;
  size_t i = skipPatternSpace(t, 2);
  if (i == 2 || !startsWithFold(t, i, "de")) return false;
  i += 2;
  if (i >= t.size() || !isPatternSpace(t[i])) return false;
  size_t colon = t.find(':', i);
  // At least one character of spotter after the first blank, and something after the colon.
  if (colon == std::string_view::npos || colon < i + 2) return false;
  size_t r = skipPatternSpace(t, colon + 1);
  if (r >= t.size() || t.find('\n', r) != std::string_view::npos) return false;
  spotter = t.substr(i + 1, colon - i - 1);
  rest = t.substr(r);
  return true;
}

std::vector<std::string_view> splitWords(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isWordSpace(s[i])) ++i;
    size_t b = i;
    while (i < s.size() && !isWordSpace(s[i])) ++i;
    if (i > b) words.push_back(s.substr(b, i - b));
  }
  return words;
}

// The frequency word with its thousands commas dropped ("14,025.0"), read as a finite number above 0.
std::optional<double> readFrequency(std::string_view word) {
  std::string text;
  text.reserve(word.size());
  for (char c : word) {
    if (c != ',') text.push_back(c);
  }
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;
  double value = 0;
  auto [ptr, ec] = std::from_chars(b, e, value);
  if (ec != std::errc() || ptr != e || b == e) return std::nullopt;
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

// "HHMMZ" with hours 00–29 and minutes 00–59; gives the minutes after midnight.
std::optional<int> readSpotTime(std::string_view word) {
  if (word.size() != 5 || upper(word[4]) != 'Z') return std::nullopt;
  if (word[0] < '0' || word[0] > '2' || !isDigit(word[1]) || word[2] < '0' || word[2] > '5' || !isDigit(word[3])) {
    return std::nullopt;
  }
  int hours = (word[0] - '0') * 10 + (word[1] - '0');
  int minutes = (word[2] - '0') * 10 + (word[3] - '0');
  return hours * 60 + minutes;
}

bool isGridLocator(std::string_view w) {
  if (w.size() != 4 && w.size() != 6 && w.size() != 8) return false;
  auto inRange = [](char c, char lo, char hi) { return upper(c) >= lo && upper(c) <= hi; };
  if (!inRange(w[0], 'A', 'R') || !inRange(w[1], 'A', 'R') || !isDigit(w[2]) || !isDigit(w[3])) return false;
  if (w.size() >= 6 && (!inRange(w[4], 'A', 'X') || !inRange(w[5], 'A', 'X'))) return false;
  if (w.size() == 8 && (!isDigit(w[6]) || !isDigit(w[7]))) return false;
  return true;
}

// The spot's HHMMZ on the UTC day of `now`, moved a day back or forward when that puts it within 12 hours
// of now. Hours past 23 run on into the next day before that correction.
system_clock::time_point datedSpotTime(int minutesAfterMidnight, system_clock::time_point now) {
  using namespace std::chrono;
  auto midnight = floor<days>(now);
  system_clock::time_point t = midnight + minutes(minutesAfterMidnight);
  if (t - now > hours(12)) {
    t -= days(1);
  } else if (now - t > hours(12)) {
    t += days(1);
  }
  return t;
}

std::string joinWords(const std::vector<std::string_view>& words, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (!out.empty()) out.push_back(' ');
    out.append(words[i]);
  }
  return out;
}

struct BandEdge {
  const char* band;
  double from;
  double to;
};

constexpr std::array<BandEdge, 11> kBandEdges{{
    {"160", 1800, 2000},
    {"80", 3500, 4000},
    {"60", 5330, 5410},
    {"40", 7000, 7300},
    {"30", 10100, 10150},
    {"20", 14000, 14350},
    {"17", 18068, 18168},
    {"15", 21000, 21450},
    {"12", 24890, 24990},
    {"10", 28000, 29700},
    {"6", 50000, 54000},
}};

// CW sub-bands: lower edge inclusive, upper edge exclusive.
constexpr std::array<std::array<double, 2>, 10> kCWSegments{{
    {1800, 1840},
    {3500, 3600},
    {7000, 7060},
    {10100, 10130},
    {14000, 14070},
    {18068, 18100},
    {21000, 21070},
    {24890, 24920},
    {28000, 28070},
    {50000, 50100},
}};

constexpr std::array<std::string_view, 9> kDigitalWords{"FT8", "FT4",  "RTTY", "PSK", "JT65",
                                                        "JS8", "VARA", "DIGI", "DATA"};

}  // namespace

nlohmann::json spotToJSON(const dxSpot& s) {
  return nlohmann::json{{"spotter", s.spotter}, {"frequency_khz", s.frequencyKHz},
                        {"dx_call", s.dxCall},  {"comment", s.comment},
                        {"mode", s.mode},       {"band", s.band},
                        {"grid", s.grid},       {"spot_time", s.spotTime},
                        {"line", s.line}};
}

std::optional<dxSpot> parseDXClusterLine(std::string_view line, system_clock::time_point now) {
  std::string_view spotterPart;
  std::string_view rest;
  if (!splitAnnouncement(trimView(line), spotterPart, rest)) return std::nullopt;
  auto words = splitWords(rest);
  if (words.size() < 2) return std::nullopt;
  auto freq = readFrequency(words[0]);
  if (!freq) return std::nullopt;

  dxSpot spot;
  spot.spotter = upperText(trimView(spotterPart));
  spot.frequencyKHz = *freq;
  spot.dxCall = upperText(words[1]);
  spot.line = std::string(line);

  // The tail is words[2..]. The time is the last word of the tail that reads as HHMMZ.
  const size_t tail = 2;
  size_t timeAt = words.size();
  std::optional<int> spotMinutes;
  for (size_t i = words.size(); i > tail; --i) {
    if (auto m = readSpotTime(words[i - 1])) {
      timeAt = i - 1;
      spotMinutes = m;
      break;
    }
  }
  spot.spotTime = rfc3339UTC(spotMinutes ? datedSpotTime(*spotMinutes, now) : now);

  size_t commentEnd = words.size();
  if (spotMinutes) {
    commentEnd = timeAt;
    if (timeAt + 1 < words.size() && isGridLocator(words[timeAt + 1])) spot.grid = upperText(words[timeAt + 1]);
  } else if (words.size() > tail && isGridLocator(words.back())) {
    spot.grid = upperText(words.back());
    commentEnd = words.size() - 1;
  }
  spot.comment = joinWords(words, tail, commentEnd);
  spot.mode = inferDXMode(spot.comment, spot.frequencyKHz);
  spot.band = bandForFrequencyKHz(spot.frequencyKHz);
  return spot;
}

std::string bandForFrequencyKHz(double khz) {
  for (const auto& e : kBandEdges) {
    if (khz >= e.from && khz <= e.to) return e.band;
  }
  return "";
}

std::string inferDXMode(std::string_view comment, double khz) {
  std::string c = upperText(comment);
  auto has = [&c](std::string_view w) { return c.find(w) != std::string::npos; };
  for (auto w : kDigitalWords) {
    if (has(w)) return "Digital";
  }
  if (has("CW")) return "CW";
  if (has("FM")) return "FM";
  if (has("AM")) return "AM";
  if (has("SSB") || has("USB") || has("LSB")) return "SSB";
  for (const auto& seg : kCWSegments) {
    if (khz >= seg[0] && khz < seg[1]) return "CW";
  }
  if (khz >= 30000) return "FM";
  return "SSB";
}

}  // namespace lumivar
