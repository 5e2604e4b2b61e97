// /api/solar: the solar and geomagnetic record of an instant from NOAA SWPC, from its 45-day forecast
// for dates ahead, and conservative defaults for whatever NOAA did not give.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "server/http_message.hpp"
#include "services/service_time.hpp"

namespace lumivar {

class appRuntime;

struct solarConditions {
  double f107 = 0;
  double kp = 0;
  double ap = 0;
  std::optional<double> ssn;
  std::string ssnDate;
  std::string ssnSource;
  std::string source;
  std::string timestamp;
  bool forecast = false;
  bool fallback = false;
  std::string error;
};

/** JSON form: f107, kp, ap, then ssn, ssn_date, ssn_source when set, source, timestamp, forecast, then
 *  fallback and error when set. */
nlohmann::ordered_json solarToJSON(const solarConditions& s);

inline constexpr const char* kSourceObserved = "NOAA SWPC observed data";
inline constexpr const char* kSourcePartial = "NOAA SWPC partial data";
inline constexpr const char* kSourceFallback = "Network request failed; conservative fallback";
inline constexpr const char* kSourceForecast = "NOAA SWPC 45-day forecast";
inline constexpr const char* kSSNSuffix = " + daily observed SSN";
inline constexpr const char* kSSNSourceDaily = "NOAA SWPC Daily Solar Data — SESC Sunspot Number";
inline constexpr const char* kSSNSourceArchive = "NOAA SWPC observed sunspot-number archive";
inline constexpr const char* kNOAADisabled =
    "NOAA access is disabled. Use manual solar values or enable NOAA in Integration settings.";

/** How NOAA's products are fetched, by path: JSON (8 MiB cap) and text with a byte limit. Tests hand in
 *  their own. */
struct NOAAFetcher {
  std::function<Result<nlohmann::json>(const std::string& path)> json;
  std::function<Result<std::string>(const std::string& path, long limit)> text;
};

/** The record for `moment`, fetched fresh (no cache, no retry); never fails. */
solarConditions fetchSolar(const NOAAFetcher& noaa, SysTime moment, SysTime now = std::chrono::system_clock::now());

/** The instant a `date` parameter names (RFC 3339 with or without a fraction, or YYYY-MM-DD at
 *  midnight UTC); nothing when it names neither. */
std::optional<SysTime> solarMoment(const std::string& date);

/** /api/solar, any method, optional `date`: 200 with the record, or 403 when the noaa module is off. */
void handleSolar(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
