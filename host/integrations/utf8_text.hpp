// Outside text enters the host as valid UTF-8: every decoder passes what it read through here, so the
// event's raw text, its data and the contact table all hold the same characters the page will see.
#pragma once

#include <string>
#include <string_view>

namespace lumivar {

/** The text with every byte that does not start a well-formed UTF-8 sequence replaced by U+FFFD (one
 *  replacement per byte). Overlong forms, surrogates and code points above U+10FFFF count as bad. */
std::string validUTF8(std::string_view bytes);

/** Length in bytes of the well-formed UTF-8 sequence at the start of `s`, or 0 when there is none. */
size_t utf8SequenceLength(std::string_view s);

/** ASCII upper case; other bytes unchanged. */
std::string toUpperASCII(std::string_view s);

}  // namespace lumivar
