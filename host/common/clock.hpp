// Time texts used on the wire and in files: UTC, RFC 3339 with whole seconds.
#pragma once

#include <chrono>
#include <string>

namespace lumivar {

/** "2024-05-01T18:04:09Z" for the given instant (fractions dropped). */
std::string rfc3339UTC(std::chrono::system_clock::time_point t);

/** rfc3339UTC of now. */
std::string nowRFC3339();

/** A duration rounded to whole milliseconds, written the way log lines show durations ("1.234s", "87ms"). */
std::string formatMillis(std::chrono::nanoseconds d);

}  // namespace lumivar
