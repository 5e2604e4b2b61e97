// file:// addresses for the offline copy of the application.
#pragma once

#include <string>

namespace lumivar {

/** The file:// URL of an absolute path, every byte outside the unreserved set and "/" percent-encoded,
 *  so folder names with spaces, "#", "%" or "?" still open. */
std::string fileURL(const std::string& absolutePath);

}  // namespace lumivar
