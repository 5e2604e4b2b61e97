// Small text helpers shared by every subsystem.
#pragma once

#include <string>
#include <string_view>

namespace lumivar {

/** Removes surrounding ASCII white space (space, tab, CR, LF, VT, FF). */
std::string trimSpace(std::string_view s);

/** ASCII lower case; other bytes unchanged. */
std::string toLower(std::string_view s);

/** ASCII case-insensitive equality. */
bool equalFold(std::string_view a, std::string_view b);

/** A text in double quotes with backslash escapes, as log and error formats quote operator input. */
std::string quoteText(std::string_view s);

/** Replaces every occurrence of `from` with `to`. */
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace lumivar
