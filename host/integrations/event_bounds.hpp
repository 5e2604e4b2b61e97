// What one event may keep of what arrived. A datagram is up to 64 KiB and every listener takes any
// sender's, so an event keeps a bounded prefix of its text and a bounded decoded form: the event log
// (500 events) and the status reply (its newest 100) stay small whatever arrives.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace lumivar {

/** The most of an event's raw text kept, in bytes as written in JSON (escapes counted). */
inline constexpr size_t kEventRawLimit = 2048;
/** The most of an event's decoded data kept, as written in JSON. */
inline constexpr size_t kEventDataLimit = 4096;

/** `text` when it fits in `limit` bytes of JSON; otherwise its longest prefix (whole UTF-8
 *  characters) that fits with the mark " … [cut from N bytes]" after it. */
std::string cutEventText(std::string_view text, size_t limit);

/** Bounds an event's payload in place: `raw` to kEventRawLimit; `data` to kEventDataLimit, its long
 *  texts cut as above and the members that do not fit left out, with "truncated": true added. */
void boundEventPayload(nlohmann::json& data, std::string& raw);

}  // namespace lumivar
