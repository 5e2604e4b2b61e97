// Text from a serial line is whatever bytes the device sent; these keep it fit for JSON and the page.
#pragma once

#include <string>
#include <string_view>

namespace lumivar {

/** The text with every byte sequence that is not valid UTF-8 replaced by U+FFFD. Valid text is
 *  returned unchanged. */
std::string toValidUTF8(std::string_view text);

/** Orders texts so that runs of digits compare by their value ("ttyUSB2" before "ttyUSB10"); other
 *  characters compare as bytes. */
bool naturalLess(std::string_view a, std::string_view b);

}  // namespace lumivar
