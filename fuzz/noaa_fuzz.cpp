// NOAA SWPC's products and the geocoder's replies come from outside: every reader must give a value or
// an error for any bytes, never a crash. The same bytes go through each reader, as JSON where they
// decode and as the daily text table always.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "services/geocode.hpp"
#include "services/service_time.hpp"
#include "services/solar_parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumivar;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  SysTime moment = *parseRFC3339("2024-05-01T12:00:00Z");
  (void)parseDailySolarIndicesSSN(text, moment);
  (void)parseNominatimReply(text);
  (void)parseRFC3339(text);
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!doc.is_discarded()) {
    (void)parseFluxPayload(doc);
    (void)parseKpPayload(doc);
    (void)parseObservedSunspotRows(doc, moment);
    (void)parseForecastDay(doc, moment);
  }
  return 0;
}
