// Reading DX spots out of the free-form lines a cluster node sends. A spot is the classic announcement
// "DX de SPOTTER: FREQ CALL comment HHMMZ [GRID]"; every other line stays a console line. Pure functions:
// no I/O, no clock (the caller passes "now"), no locks.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace lumivar {

/** One recognised spot, as the "dxcluster"/"spot" event carries it. */
struct dxSpot {
  std::string spotter;      // before the colon, upper case
  double frequencyKHz = 0;  // finite, > 0
  std::string dxCall;       // upper case
  std::string comment;      // words between the call and the time (or grid), single blanks
  std::string mode;         // "Digital", "CW", "FM", "AM" or "SSB"
  std::string band;         // "160" … "6", or empty outside the table
  std::string grid;         // upper case, or empty
  std::string spotTime;     // RFC 3339 UTC with whole seconds
  std::string line;         // the received line as read
};

/** The event data: the nine members under their wire names. */
nlohmann::json spotToJSON(const dxSpot& spot);

/** The spot in `line`, or nothing when the line is not a spot. `now` dates the HHMMZ time: the spot is
 *  put on the day that brings it within 12 hours of now. */
std::optional<dxSpot> parseDXClusterLine(std::string_view line, std::chrono::system_clock::time_point now);

/** The band whose edges (inclusive, kHz) hold `khz`, or empty text. */
std::string bandForFrequencyKHz(double khz);

/** The mode a spot's comment names, else what the frequency suggests (CW segment, FM at 30 MHz and up,
 *  otherwise SSB). Substring tests, so "TEAM" counts as AM. */
std::string inferDXMode(std::string_view comment, double khz);

}  // namespace lumivar
