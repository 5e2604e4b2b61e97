// Reading NOAA SWPC's products: current F10.7, the planetary K index, the daily sunspot number (text
// table and JSON archive) and the 45-day forecast, plus the Kp/Ap tables. Pure functions of the bytes
// NOAA sent and the instant asked about; nothing here touches the network.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "services/service_time.hpp"

namespace lumivar {

inline constexpr double kDefaultF107 = 100;
inline constexpr double kDefaultKp = 2;
inline constexpr double kDefaultAp = 7;

/** Ap of a Kp: Kp clamped to 0..9 and rounded (halves away from zero) into the 10-row table. */
double kpToAp(double kp);

/** Kp of an Ap: the row of the 27-row table nearest to the Ap; on equal distance the earlier row. */
double apToKp(double ap);

/** A number from any JSON value: a text (trimmed) that reads as a finite decimal number, or a number;
 *  anything else gives `fallback`. */
double numberFromAny(const nlohmann::json& value, double fallback);

struct FluxReading {
  double f107 = 0;
  std::string timestamp;
};

/** The last entry of a list (or a single object) with "flux"/"Flux"/"f107"/"F107" above 0. Error:
 *  "unrecognized NOAA F10.7 response". */
Result<FluxReading> parseFluxPayload(const nlohmann::json& body);

struct KpReading {
  double kp = 0;
  double ap = 0;
  std::string timestamp;
};

/** The last object of a list ("Kp"/"kp"/"k_index", "a_running"/"Ap"/"ap"), or the last row of a table
 *  (list of lists, header first) whose second cell holds a Kp. Error: "unrecognized NOAA Kp response". */
Result<KpReading> parseKpPayload(const nlohmann::json& body);

struct SunspotReading {
  double value = 0;
  std::string day;  // YYYY-MM-DD
};

/** The SESC sunspot number of the latest day not after `moment` in NOAA's Daily Solar Data table. */
Result<SunspotReading> parseDailySolarIndicesSSN(std::string_view text, SysTime moment);

/** The latest observation not after `moment` in NOAA's observed sunspot-number archive. Dates without
 *  a zone are UTC. */
Result<SunspotReading> parseObservedSunspotRows(const nlohmann::json& rows, SysTime moment);

struct ForecastDay {
  double f107 = 0;
  double ap = 0;
  std::string issued;
};

/** The forecast's f107 and ap for the UTC day of `moment`; nothing when either is missing. */
std::optional<ForecastDay> parseForecastDay(const nlohmann::json& body, SysTime moment);

}  // namespace lumivar
