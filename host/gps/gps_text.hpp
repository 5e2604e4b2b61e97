// Ordering of device names as an operator reads them.
#pragma once

#include <string>
#include <string_view>

namespace lumivar {

/** Orders texts so that runs of digits compare by their value ("ttyUSB2" before "ttyUSB10"); other
 *  characters compare as bytes. */
bool naturalLess(std::string_view a, std::string_view b);

}  // namespace lumivar
