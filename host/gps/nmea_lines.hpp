// Cuts the byte stream of a serial port into lines. A receiver that speaks a binary protocol, or a
// wrong speed that turns everything into noise, can send any bytes for as long as it likes: a line is
// capped, and whatever runs past the cap is dropped up to the next line break.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumivar {

inline constexpr size_t kMaxNMEALine = 65536;

/** One piece of the stream: a complete line (without its line break), or the note that a line ran past
 *  the cap and was dropped. */
struct nmeaLine {
  std::string text;
  bool overflow = false;
};

class nmeaLineSplitter {
 public:
  /** Takes the next bytes of the stream; returns the lines they complete, in order. */
  std::vector<nmeaLine> feed(std::string_view bytes);

 private:
  std::string pending_;
  bool discarding_ = false;  // inside a line that already ran past the cap
};

/** The error recorded for a line that ran past the cap. */
inline constexpr const char* kNMEALineTooLong = "NMEA line longer than 65536 bytes was discarded";

}  // namespace lumivar
