/*
 * Turns NOAA payloads into readings, or into an error or nothing when no usable value is found.
 * The small helpers at the top absorb the variation in the data: firstPresent tries several key
 * spellings, textForm and numberFromAny accept values written as text or as numbers, and isListOf
 * tells the list layouts apart. The current flux and Kp readers search from the end of a list,
 * while the sunspot readers scan every row for the latest one not after the asked instant. No
 * state is kept between calls.
 */
#include "services/solar_parse.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "common/text.hpp"

namespace lumivar {

namespace {

using json = nlohmann::json;

// Indexed by whole Kp, so Kp 4 gives 27.
constexpr std::array<double, 10> kKpToAp{0, 4, 7, 15, 27, 48, 80, 132, 207, 400};

struct ApRow {
  double ap;
  double kp;
};
// Rows rise in both columns, which is what makes the earlier row on a tie also the lower Ap.
constexpr ApRow kApToKp[] = {
    {0, 0},    {2, 0.3},  {3, 0.7},   {4, 1.0},   {5, 1.3},   {6, 1.7},   {7, 2.0},   {9, 2.3},   {12, 2.7},
    {15, 3.0}, {18, 3.3}, {22, 3.7},  {27, 4.0},  {32, 4.3},  {39, 4.7},  {48, 5.0},  {56, 5.3},  {67, 5.7},
    {80, 6.0}, {94, 6.3}, {111, 6.7}, {132, 7.0}, {154, 7.3}, {179, 7.7}, {207, 8.0}, {236, 8.3}, {300, 9.0},
};

std::optional<double> parseDecimal(std::string_view text) {
  std::string t = trimSpace(text);
  std::string_view s = t;
  // std::from_chars does not accept a leading plus sign, so it is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed, so "12abc" is refused instead of read as 12. Values out of
  // range, infinities and NaN are refused too.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> parseInteger(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// The first of `keys` the object has (a null value counts as present), or nullptr.
const json* firstPresent(const json& obj, std::initializer_list<const char*> keys) {
  // The order of the keys decides when an object carries several. The result points into obj and
  // is valid only while obj lives unchanged.
  for (const char* k : keys) {
    auto it = obj.find(k);
    if (it != obj.end()) return &*it;
  }
  return nullptr;
}

// A value written as text: texts unchanged, null as nothing, anything else as its JSON form.
std::string textForm(const json* v) {
  if (!v || v->is_null()) return {};
  if (v->is_string()) return v->get<std::string>();
  return v->dump();
}

std::string timestampOf(const json& obj) { return textForm(firstPresent(obj, {"time_tag", "time", "timestamp"})); }

bool isListOf(const json& body, json::value_t type) {
  // Refusing an empty list lets callers use back() without a check of their own. Null entries are
  // let through, so callers must still test the type of the entry they pick.
  if (!body.is_array() || body.empty()) return false;
  for (const auto& e : body) {
    if (e.type() != type && !e.is_null()) return false;
  }
  return true;
}

}  // namespace

double kpToAp(double kp) {
  // Clamping leaves NaN as it is, and converting NaN to an index is undefined, so it is replaced
  // first.
  if (std::isnan(kp)) kp = 0;
  // Clamping before rounding keeps the index within 0 to 9: 3.5 rounds to 4 and gives 27, and 12
  // is held at 9 and gives 400.
  double k = std::round(std::clamp(kp, 0.0, 9.0));
  return kKpToAp[static_cast<size_t>(k)];
}

double apToKp(double ap) {
  const ApRow* best = &kApToKp[0];
  for (const auto& row : kApToKp) {
    // The strict comparison keeps the earlier row on a tie: Ap 8 is 1 away from both 7 and 9, so
    // the Kp is 2.0.
    if (std::fabs(row.ap - ap) < std::fabs(best->ap - ap)) best = &row;
  }
  return best->kp;
}

double numberFromAny(const json& value, double fallback) {
  if (value.is_number()) {
    double v = value.get<double>();
    // JSON booleans, nulls, lists and objects drop past both type tests to the fallback.
    return std::isfinite(v) ? v : fallback;
  }
  if (value.is_string()) return parseDecimal(value.get<std::string>()).value_or(fallback);
  return fallback;
}

Result<FluxReading> parseFluxPayload(const json& body) {
  auto read = [](const json& obj) -> std::optional<FluxReading> {
    if (!obj.is_object()) return std::nullopt;
    const json* v = firstPresent(obj, {"flux", "Flux", "f107", "F107"});
    // Zero stands for both a missing and an unreadable flux, and the next check refuses it with
    // any negative value.
    double f = v ? numberFromAny(*v, 0) : 0;
    if (!(f > 0)) return std::nullopt;
    return FluxReading{f, timestampOf(obj)};
  };
  if (isListOf(body, json::value_t::object)) {
    // Only the last entry is tried; if it is unusable the result is an error, not an older
    // reading.
    if (auto r = read(body.back())) return *r;
  }
  if (body.is_object() && !body.empty()) {
    if (auto r = read(body)) return *r;
  }
  return Error{"unrecognized NOAA F10.7 response"};
}

Result<KpReading> parseKpPayload(const json& body) {
  if (isListOf(body, json::value_t::object)) {
    const json& last = body.back();
    if (last.is_object()) {
      const json* k = firstPresent(last, {"Kp", "kp", "k_index"});
      const json* a = firstPresent(last, {"a_running", "Ap", "ap"});
      // Zero is a real Kp, so -1 marks a missing or unreadable value.
      double kp = k ? numberFromAny(*k, -1) : -1;
      double ap = a ? numberFromAny(*a, -1) : -1;
      if (kp >= 0) {
        // Without a usable Ap it is derived from Kp: 3.33 rounds to 3 and gives 15.
        if (ap < 0) ap = kpToAp(kp);
        return KpReading{kp, ap, timestampOf(last)};
      }
    }
  } else if (isListOf(body, json::value_t::array)) {
    // Going backwards finds the newest usable row. If the last row is ["t2", null] and the one
    // before is ["t1", "2.67"], the null reads as -1 and is skipped, and the result is Kp 2.67
    // with Ap 15 at "t1".
    for (auto row = body.rbegin(); row != body.rend(); ++row) {
      if (!row->is_array() || row->size() < 2) continue;
      double kp = numberFromAny((*row)[1], -1);
      if (kp < 0) continue;  // the header row fails here too
      return KpReading{kp, kpToAp(kp), textForm(&(*row)[0])};
    }
  }
  return Error{"unrecognized NOAA Kp response"};
}

Result<SunspotReading> parseDailySolarIndicesSSN(std::string_view text, SysTime moment) {
  constexpr size_t kMaxLine = 64u << 10;
  std::optional<SysTime> bestDay;
  double bestValue = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    // One overlong line rejects the whole table, even if good rows came before it, and
    // fetchObservedSunspotNumber then turns to the archive.
    if (raw.size() > kMaxLine) return Error{"NOAA Daily Solar Data has a line longer than 64 KiB"};
    std::string line = trimSpace(raw);
    if (line.empty() || line[0] == '#' || line[0] == ':') continue;

    std::vector<std::string_view> fields;
    // The fields are views into line, which must stay unchanged until they have been parsed.
    std::string_view rest = line;
    while (!rest.empty()) {
      size_t start = rest.find_first_not_of(" \t\r\v\f");
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
      size_t stop = rest.find_first_of(" \t\r\v\f");
      fields.push_back(rest.substr(0, stop));
      rest.remove_prefix(stop == std::string_view::npos ? rest.size() : stop);
      if (fields.size() == 5) break;  // only the first five fields are read
    }
    if (fields.size() < 5) continue;
    auto y = parseInteger(fields[0]);
    auto m = parseInteger(fields[1]);
    auto d = parseInteger(fields[2]);
    if (!y || !m || !d || *y < 1900) continue;
    auto day = utcDate(*y, *m, *d);
    // The fifth column holds the sunspot number: "2024 05 01 150 123" gives 123 for 1 May 2024.
    auto value = parseDecimal(fields[4]);
    if (!day || !value || *value < 0 || *value == -999) continue;
    // Later days are skipped so that a record for a past date does not use a count from its
    // future.
    if (*day > moment) continue;
    // Rows may come in any order; when a day appears twice the first usable row stays.
    if (!bestDay || *day > *bestDay) {
      bestDay = *day;
      bestValue = *value;
    }
  }
  if (!bestDay) return Error{"NOAA Daily Solar Data contained no usable SESC Sunspot Number"};
  return SunspotReading{bestValue, dayText(*bestDay)};
}

Result<SunspotReading> parseObservedSunspotRows(const json& rows, SysTime moment) {
  if (!rows.is_array()) return Error{"unrecognized NOAA daily SSN response"};
  if (rows.empty()) return Error{"empty NOAA daily SSN response"};
  std::optional<SysTime> bestTime;
  double bestValue = 0;
  for (const auto& row : rows) {
    if (!row.is_object()) continue;
    const json* date = firstPresent(row, {"time-tag", "time_tag", "date", "Date", "Obsdate", "obsdate", "time"});
    if (!date || date->is_null()) continue;
    std::string text = trimSpace(textForm(date));
    if (text.empty()) continue;
    // The archive writes its dates without a zone ("2024-05-01T00:00:00"); like every NOAA time they
    // are UTC.
    auto at = parseRFC3339(text);
    // The readers run from the most exact form to the least, each only when those before it found
    // nothing.
    if (!at) at = parseZonelessDateTime(text);
    if (!at) at = parseDay(text);
    if (!at) at = parseMonth(text);
    if (!at || *at > moment) continue;
    const json* v = firstPresent(
        row, {"ssn", "SSN", "observed_ssn", "observed_swpc_ssn", "swpc_ssn", "sunspot_number", "sunspots"});
    double value = v ? numberFromAny(*v, -1) : -1;
    if (value < 0) continue;
    // The archive need not be sorted, and among equal times the first row is kept.
    if (!bestTime || *at > *bestTime) {
      bestTime = *at;
      bestValue = value;
    }
  }
  if (!bestTime) return Error{"NOAA daily SSN response contained no usable observation"};
  return SunspotReading{bestValue, dayText(*bestTime)};
}

std::optional<ForecastDay> parseForecastDay(const json& body, SysTime moment) {
  if (!body.is_object()) return std::nullopt;
  auto data = body.find("data");
  if (data == body.end() || !data->is_array()) return std::nullopt;
  std::string day = dayText(moment);
  std::optional<double> f107;
  std::optional<double> ap;
  for (const auto& row : *data) {
    if (!row.is_object()) continue;
    auto time = row.find("time");
    auto metric = row.find("metric");
    if (time == row.end() || !time->is_string() || metric == row.end() || !metric->is_string()) continue;
    // Comparing the leading text matches any hour of the day: "2024-05-01" accepts
    // "2024-05-01T00:00:00Z".
    if (time->get<std::string>().rfind(day, 0) != 0) continue;
    auto value = row.find("value");
    double v = value == row.end() ? 0 : numberFromAny(*value, 0);
    std::string name = toLower(metric->get<std::string>());
    // Each metric has a row of its own, so the pair is gathered over the whole loop; a repeated
    // metric takes its last row.
    if (name == "f107") f107 = v;
    if (name == "ap") ap = v;
  }
  // Half a forecast is refused, which sends fetchSolar to the current readings.
  if (!f107 || !ap) return std::nullopt;
  auto issued = body.find("issued");
  return ForecastDay{*f107, *ap, issued != body.end() && issued->is_string() ? issued->get<std::string>() : ""};
}

}  // namespace lumivar
