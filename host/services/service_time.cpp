/*
 * Turns the date and time texts of outside services into UTC instants, and an instant back into
 * day text. The parsers check length and separators, read fixed-width digit fields and pass the
 * date through utcDate(), which rejects days that do not exist. Any mismatch gives an empty
 * optional, so a partly read value is never returned.
 */
#include "services/service_time.hpp"

#include <cstdio>

namespace lumivar {

namespace {

using namespace std::chrono;

// Writes out only when all count characters are digits; a sign or a space fails.
bool digits(std::string_view s, size_t pos, size_t count, int& out) {
  if (pos + count > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    char c = s[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// "YYYY-MM-DD" at the start of `s`.
std::optional<SysTime> datePart(std::string_view s) {
  int y = 0;
  int m = 0;
  int d = 0;
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  if (!digits(s, 0, 4, y) || !digits(s, 5, 2, m) || !digits(s, 8, 2, d)) return std::nullopt;
  return utcDate(y, m, d);
}

// "HH:MM:SS" at `pos`, as seconds since midnight.
std::optional<seconds> clockPart(std::string_view s, size_t pos) {
  int h = 0;
  int mi = 0;
  int se = 0;
  if (s.size() < pos + 8 || s[pos + 2] != ':' || s[pos + 5] != ':') return std::nullopt;
  if (!digits(s, pos, 2, h) || !digits(s, pos + 3, 2, mi) || !digits(s, pos + 6, 2, se)) return std::nullopt;
  if (h > 23 || mi > 59 || se > 59) return std::nullopt;
  return hours(h) + minutes(mi) + seconds(se);
}

}  // namespace

std::optional<SysTime> utcDate(int year, int month, int day) {
  // The range test comes before the casts, since chrono's month and day are made for small
  // unsigned values. ok() then rejects dates such as 31 April or 29 February 2023.
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                     std::chrono::day{static_cast<unsigned>(day)}};
  if (!ymd.ok()) return std::nullopt;
  return SysTime(sys_days(ymd));
}

std::optional<SysTime> parseRFC3339(std::string_view s) {
  if (s.size() < 20 || (s[10] != 'T' && s[10] != 't')) return std::nullopt;
  auto day = datePart(s);
  auto clock = clockPart(s, 11);
  if (!day || !clock) return std::nullopt;
  SysTime t = *day + *clock;
  size_t pos = 19;
  if (s[pos] == '.') {
    size_t start = ++pos;
    int64_t nanos = 0;
    int scale = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // Digits past the ninth are read but dropped, so nanos cannot overflow. For ".25", 25 at
      // scale 2 is then padded with seven zeros to 250000000.
      if (scale < 9) {
        nanos = nanos * 10 + (s[pos] - '0');
        ++scale;
      }
      ++pos;
    }
    if (pos == start) return std::nullopt;
    for (; scale < 9; ++scale) nanos *= 10;
    t += duration_cast<system_clock::duration>(nanoseconds(nanos));
  }
  if (pos >= s.size()) return std::nullopt;
  if ((s[pos] == 'Z' || s[pos] == 'z') && pos + 1 == s.size()) return t;
  if ((s[pos] == '+' || s[pos] == '-') && pos + 6 == s.size() && s[pos + 3] == ':') {
    int zh = 0;
    int zm = 0;
    if (!digits(s, pos + 1, 2, zh) || !digits(s, pos + 4, 2, zm) || zh > 23 || zm > 59) return std::nullopt;
    auto offset = hours(zh) + minutes(zm);
    // The offset says how far local time is ahead of UTC, so a plus is subtracted: 12:00:00+02:00
    // becomes 10:00:00 UTC.
    return s[pos] == '+' ? t - offset : t + offset;
  }
  return std::nullopt;
}

std::optional<SysTime> parseZonelessDateTime(std::string_view s) {
  if (s.size() != 19 || (s[10] != ' ' && s[10] != 'T')) return std::nullopt;
  auto day = datePart(s);
  auto clock = clockPart(s, 11);
  if (!day || !clock) return std::nullopt;
  return *day + *clock;
}

std::optional<SysTime> parseDay(std::string_view s) {
  if (s.size() != 10) return std::nullopt;
  return datePart(s);
}

std::optional<SysTime> parseMonth(std::string_view s) {
  int y = 0;
  int m = 0;
  if (s.size() != 7 || s[4] != '-' || !digits(s, 0, 4, y) || !digits(s, 5, 2, m)) return std::nullopt;
  return utcDate(y, m, 1);
}

std::string dayText(SysTime t) {
  // floor() rounds towards the past, so an instant before 1970 keeps its own day where a plain
  // cast would give the next.
  year_month_day ymd{floor<days>(t)};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

}  // namespace lumivar
