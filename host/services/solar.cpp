/*
 * Answers a request for solar conditions by joining several NOAA products into one record.
 * handleSolar checks the module, turns the date into an instant and gives fetchSolar two fetch
 * callbacks tied to the request's cancellation. fetchSolar tries the forecast for a date ahead,
 * and otherwise reads flux, Kp and sunspot number one after another. Failures travel as values, so
 * a missing product becomes a default or an error text inside a normal reply. The source text also
 * carries meaning: its prefix decides whether NOAA counts as reached.
 */
#include "services/solar.hpp"

#include "common/clock.hpp"
#include "common/text.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"
#include "services/network_evidence.hpp"
#include "services/outbound_http.hpp"
#include "services/service_urls.hpp"
#include "services/solar_parse.hpp"

namespace lumivar {

namespace {

using namespace std::chrono;

constexpr const char* kFluxPath = "/products/summary/10cm-flux.json";
constexpr const char* kKpPath = "/products/noaa-planetary-k-index.json";
constexpr const char* kForecastPath = "/json/45-day-forecast.json";
constexpr const char* kDailyIndicesPath = "/text/daily-solar-indices.txt";
constexpr const char* kObservedSSNPath = "/json/solar-cycle/swpc_observed_ssn.json";
constexpr long kDailyIndicesCap = 256 << 10;

// True for the observed, partial and forecast sources, but not for kSourceFallback, so rewording
// those constants changes behaviour here.
bool beginsWithNOAA(const std::string& source) { return source.rfind("NOAA SWPC", 0) == 0; }

std::optional<solarConditions> fetchForecast(const NOAAFetcher& noaa, SysTime moment) {
  auto body = noaa.json(kForecastPath);
  if (!body) return std::nullopt;
  auto day = parseForecastDay(*body, moment);
  if (!day) return std::nullopt;
  solarConditions s;
  s.f107 = day->f107;
  s.ap = day->ap;
  // The forecast gives Ap but no Kp, so Kp is taken from the table: an Ap of 15 becomes 3.0.
  s.kp = apToKp(day->ap);
  s.source = kSourceForecast;
  s.forecast = true;
  s.timestamp = day->issued;
  return s;
}

Result<FluxReading> fetchCurrentFlux(const NOAAFetcher& noaa) {
  auto body = noaa.json(kFluxPath);
  if (!body) return Error{body.message()};
  return parseFluxPayload(*body);
}

Result<KpReading> fetchCurrentKp(const NOAAFetcher& noaa) {
  auto body = noaa.json(kKpPath);
  if (!body) return Error{body.message()};
  return parseKpPayload(*body);
}

struct SunspotFound {
  SunspotReading reading;
  std::string source;
};

Result<SunspotFound> fetchObservedSunspotNumber(const NOAAFetcher& noaa, SysTime moment) {
  // A failed download and a table without a usable row both lead on to the archive. If that fails
  // too, the archive's error is the one reported.
  if (auto text = noaa.text(kDailyIndicesPath, kDailyIndicesCap)) {
    if (auto r = parseDailySolarIndicesSSN(*text, moment)) return SunspotFound{*r, kSSNSourceDaily};
  }
  auto rows = noaa.json(kObservedSSNPath);
  if (!rows) return Error{rows.message()};
  auto r = parseObservedSunspotRows(*rows, moment);
  if (!r) return Error{r.message()};
  return SunspotFound{*r, kSSNSourceArchive};
}

}  // namespace

nlohmann::ordered_json solarToJSON(const solarConditions& s) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["f107"] = s.f107;
  o["kp"] = s.kp;
  o["ap"] = s.ap;
  if (s.ssn) o["ssn"] = *s.ssn;
  if (!s.ssnDate.empty()) o["ssn_date"] = s.ssnDate;
  if (!s.ssnSource.empty()) o["ssn_source"] = s.ssnSource;
  o["source"] = s.source;
  o["timestamp"] = s.timestamp;
  o["forecast"] = s.forecast;
  if (s.fallback) o["fallback"] = true;
  if (!s.error.empty()) o["error"] = s.error;
  return o;
}

solarConditions fetchSolar(const NOAAFetcher& noaa, SysTime moment, SysTime now) {
  // Both bounds are strict: exactly 12 hours ahead still uses current readings. A forecast that
  // cannot be had falls through to them as well.
  if (moment > now + hours(12) && moment < now + days(46)) {
    if (auto forecast = fetchForecast(noaa, moment)) return *forecast;
  }
  auto flux = fetchCurrentFlux(noaa);
  auto kp = fetchCurrentKp(noaa);
  auto ssn = fetchObservedSunspotNumber(noaa, moment);

  solarConditions s;
  s.f107 = flux ? flux->f107 : kDefaultF107;
  s.kp = kp ? kp->kp : kDefaultKp;
  s.ap = kp ? kp->ap : kDefaultAp;
  // Kp's time is preferred and the flux time stands in when it is empty or Kp is missing.
  s.timestamp = kp && !kp->timestamp.empty() ? kp->timestamp : (flux ? flux->timestamp : "");
  if (flux && kp) {
    s.source = kSourceObserved;
  } else if (flux || kp) {
    s.source = kSourcePartial;
    s.fallback = true;
    s.error = flux ? "Kp/Ap: " + kp.message() : "F10.7: " + flux.message();
  } else {
    s.source = kSourceFallback;
    s.fallback = true;
    s.timestamp = rfc3339UTC(moment);
    s.error = "F10.7: " + flux.message() + "; Kp/Ap: " + kp.message();
  }
  if (ssn) {
    s.ssn = ssn->reading.value;
    s.ssnDate = ssn->reading.day;
    s.ssnSource = ssn->source;
    // The fallback source keeps its text even when a sunspot number was found, so it still fails
    // the prefix test.
    if (beginsWithNOAA(s.source)) s.source += kSSNSuffix;
  } else {
    // A missing sunspot number is added to the error but does not set fallback. With Kp missing
    // too, the text reads "Kp/Ap: ...; Daily SSN: ...".
    s.error += (s.error.empty() ? "" : "; ") + std::string("Daily SSN: ") + ssn.message();
  }
  return s;
}

std::optional<SysTime> solarMoment(const std::string& date) {
  std::string text = trimSpace(date);
  if (auto t = parseRFC3339(text)) return t;
  return parseDay(text);
}

void handleSolar(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!rt.moduleEnabled("noaa")) {
    writeError(res, 403, kNOAADisabled);
    return;
  }
  // A date that names no instant is answered as a request for now, not refused.
  SysTime moment = solarMoment(req.param("date")).value_or(system_clock::now());
  FetchControl control;
  control.cancelled = [&req] { return req.cancelled(); };
  auto client = rt.httpClient;
  NOAAFetcher noaa{
      [&](const std::string& path) { return client->getJSON(serviceURL(kNOAAService, path), control); },
      [&](const std::string& path, long limit) {
        return client->getText(serviceURL(kNOAAService, path), limit, control);
      },
  };
  solarConditions s = fetchSolar(noaa, moment);
  // Defaults alone are no proof of contact, so a full fallback does not touch the service.
  if (beginsWithNOAA(s.source)) touchInternetService(rt, "noaa");
  res.setHeader("Cache-Control", "no-store");
  writeJSON(res, solarToJSON(s));
}

}  // namespace lumivar
