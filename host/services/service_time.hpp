// Time stamps as outside services write them. Every form without a zone is read as UTC: the services
// this program asks (NOAA SWPC above all) publish UTC throughout.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lumivar {

using SysTime = std::chrono::system_clock::time_point;

/** RFC 3339: "YYYY-MM-DDTHH:MM:SS", optional fraction, then "Z" or "±HH:MM" ('T' and 'Z' in either
 *  case). Out-of-range fields (month 13, 31 April, hour 24) do not parse. */
std::optional<SysTime> parseRFC3339(std::string_view text);

/** "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DDTHH:MM:SS" without a zone, read as UTC. */
std::optional<SysTime> parseZonelessDateTime(std::string_view text);

/** "YYYY-MM-DD", midnight UTC. */
std::optional<SysTime> parseDay(std::string_view text);

/** "YYYY-MM", midnight UTC of the month's first day. */
std::optional<SysTime> parseMonth(std::string_view text);

/** The instant's UTC day as "YYYY-MM-DD". */
std::string dayText(SysTime t);

/** Midnight UTC of a calendar date; nothing when the date does not exist. */
std::optional<SysTime> utcDate(int year, int month, int day);

}  // namespace lumivar
