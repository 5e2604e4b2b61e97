#include "gps/nmea_lines.hpp"

namespace lumivar {

std::vector<nmeaLine> nmeaLineSplitter::feed(std::string_view bytes) {
  std::vector<nmeaLine> out;
  while (!bytes.empty()) {
    size_t nl = bytes.find('\n');
    std::string_view part = bytes.substr(0, nl);
    if (!discarding_) {
      size_t room = kMaxNMEALine - pending_.size();
      if (part.size() > room) {
        // The line cannot end within the cap: report it once and drop it.
        pending_.clear();
        discarding_ = true;
        out.push_back({"", true});
      } else {
        pending_.append(part);
      }
    }
    if (nl == std::string_view::npos) break;
    if (!discarding_) out.push_back({std::move(pending_), false});
    pending_.clear();
    discarding_ = false;
    bytes.remove_prefix(nl + 1);
  }
  return out;
}

}  // namespace lumivar
