#include "launch/file_url.hpp"

#include <fmt/format.h>

namespace lumivar {

std::string fileURL(const std::string& absolutePath) {
  std::string out = "file://";
  if (absolutePath.empty() || absolutePath[0] != '/') out += '/';
  for (unsigned char c : absolutePath) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~' || c == '/';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

}  // namespace lumivar
