/*
 * Turns a callbook's parsed XML into plain records, and a record into the sorted JSON reply of a
 * lookup. The two readers fetch their texts through one helper, so trimming, UTF-8 repair and
 * missing elements are handled in a single place. The two result builders grade the position with
 * callbookAccuracy before they lay out their members. The call forms to try are worked out from
 * the input call alone, and nothing is kept between calls.
 */
#include "callbook/callbook_records.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "integrations/utf8_text.hpp"
#include "server/response.hpp"

namespace lumivar {

namespace {

// Child texts are already trimmed by the XML reader; the callbooks' own text becomes valid UTF-8 here,
// before any of it reaches the status, a reply or the page.
std::string field(const XMLElement* parent, std::string_view name) {
  // A missing parent gives an empty text, so a reply without that element still yields a whole
  // record of empty fields.
  return parent ? validUTF8(trimSpace(parent->childText(name))) : std::string();
}

bool blank(std::string_view s) { return trimSpace(s).empty(); }

// The order of the arguments is the priority. A value of spaces counts as missing, and the result
// is empty when none is filled.
std::string firstFilled(std::initializer_list<std::string_view> values) {
  for (auto v : values) {
    if (!blank(v)) return trimSpace(v);
  }
  return {};
}

// Sees only A to Z as letters, so the text must already be in upper case; callsignLookupCandidates
// does that first.
bool hasLetterAndDigit(std::string_view s) {
  bool letter = std::any_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  bool digit = std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  return letter && digit;
}

std::string trimSlashes(std::string_view s) {
  std::string t = trimSpace(s);
  size_t b = t.find_first_not_of('/');
  // Text made of slashes alone ends here; substr with npos as its start would throw.
  if (b == std::string::npos) return {};
  size_t e = t.find_last_not_of('/');
  return trimSpace(std::string_view(t).substr(b, e - b + 1));
}

}  // namespace

QRZReply readQRZReply(const XMLElement& root) {
  QRZReply r;
  const XMLElement* s = root.child("Session");
  // Filled by position: the order must follow the members of QRZSession, and since all are strings
  // a swapped pair would still compile.
  r.Session = {field(s, "Key"),    field(s, "Count"),   field(s, "SubExp"),
               field(s, "GMTime"), field(s, "Message"), field(s, "Error")};
  const XMLElement* c = root.child("Callsign");
  r.Callsign = {field(c, "call"),  field(c, "fname"), field(c, "name"),    field(c, "addr1"), field(c, "addr2"),
                field(c, "state"), field(c, "zip"),   field(c, "country"), field(c, "ccode"), field(c, "grid"),
                field(c, "lat"),   field(c, "lon"),   field(c, "geoloc"),  field(c, "dxcc")};
  return r;
}

HamQTHReply readHamQTHReply(const XMLElement& root) {
  HamQTHReply r;
  const XMLElement* s = root.child("session");
  r.SessionID = field(s, "session_id");
  r.Error = field(s, "error");
  const XMLElement* f = root.child("search");
  r.Search = {field(f, "callsign"), field(f, "nick"),     field(f, "adr_name"),    field(f, "qth"),
              field(f, "country"),  field(f, "adr_city"), field(f, "adr_country"), field(f, "us_state"),
              field(f, "state"),    field(f, "province"), field(f, "grid"),        field(f, "latitude"),
              field(f, "longitude")};
  return r;
}

LocationGrade callbookAccuracy(std::string_view grid, std::string_view latitude, std::string_view longitude,
                               std::string_view geoloc) {
  struct Row {
    const char* geoloc;
    const char* accuracy;
    const char* confidence;
  };
  static constexpr Row kByGeoloc[] = {
      {"user", "User-supplied coordinate", "High"},
      {"geocode", "Address-geocoded", "High"},
      {"grid", "Grid-derived", "High"},
      {"zip", "Postal-area approximation", "Medium"},
      {"state", "Regional approximation", "Low"},
      {"dxcc", "Country-level approximation", "Low"},
      {"none", "No usable geographic result", "None"},
  };
  std::string g = toLower(trimSpace(geoloc));
  // A known geoloc decides alone, ahead of the position fields: "none" beside full coordinates
  // still gives "No usable geographic result". An unknown word falls through to the checks below.
  for (const auto& row : kByGeoloc) {
    if (g == row.geoloc) return {row.accuracy, row.confidence};
  }
  // Half a coordinate is no position: a latitude without a longitude is graded by the grid, if
  // there is one.
  if (!blank(latitude) && !blank(longitude)) return {"Coordinate-level", "Medium"};
  if (!blank(grid)) return {"Grid-level", "Medium"};
  return {"Demographic text only", "Low"};
}

nlohmann::ordered_json qrzLookupResult(const QRZCallsign& c, const std::string& retrievedAt) {
  LocationGrade grade = callbookAccuracy(c.Grid, c.Lat, c.Lon, c.GeoLoc);
  JSONMembers out;
  out["service"] = "QRZ";
  out["callsign"] = c.Call;
  // Trimming the joined text drops the space left over when either name is empty.
  out["name"] = trimSpace(c.FName + " " + c.Name);
  out["address"] = c.Addr1;
  out["qth"] = c.Addr2;
  out["city"] = c.Addr2;
  out["state"] = c.State;
  out["postal_code"] = c.Zip;
  out["country"] = c.Country;
  out["country_code"] = c.CCode;
  out["grid"] = toUpperASCII(c.Grid);
  out["latitude"] = c.Lat;
  out["longitude"] = c.Lon;
  out["geoloc"] = toLower(c.GeoLoc);
  out["dxcc"] = c.DXCC;
  out["location_accuracy"] = grade.Accuracy;
  out["location_confidence"] = grade.Confidence;
  out["location_source"] = "QRZ " + grade.Accuracy;
  out["retrieved_at"] = retrievedAt;
  return sortedObject(std::move(out));
}

nlohmann::ordered_json hamqthLookupResult(const HamQTHSearch& s, const std::string& retrievedAt) {
  LocationGrade grade = callbookAccuracy(s.Grid, s.Latitude, s.Longitude, "");
  JSONMembers out;
  out["service"] = "HamQTH";
  out["callsign"] = s.Callsign;
  out["name"] = firstFilled({s.AdrName, s.Nick});
  out["qth"] = s.QTH;
  out["city"] = s.QTH;
  out["address_city"] = s.AdrCity;
  out["address_country"] = s.AdrCountry;
  // The first filled one of the three wins, so a province shows only when both state members are
  // blank.
  out["state"] = firstFilled({s.USState, s.State, s.Province});
  out["country"] = s.Country;
  out["grid"] = toUpperASCII(s.Grid);
  out["latitude"] = s.Latitude;
  out["longitude"] = s.Longitude;
  out["location_accuracy"] = grade.Accuracy;
  out["location_confidence"] = grade.Confidence;
  out["location_source"] = "HamQTH user-maintained station record";
  out["retrieved_at"] = retrievedAt;
  return sortedObject(std::move(out));
}

std::vector<std::string> callsignLookupCandidates(std::string_view call) {
  std::string whole = toUpperASCII(trimSpace(call));
  std::vector<std::string> out;
  auto add = [&out](const std::string& candidate) {
    if (!candidate.empty() && std::find(out.begin(), out.end(), candidate) == out.end()) out.push_back(candidate);
  };
  add(trimSlashes(whole));
  if (whole.find('/') == std::string::npos) return out;
  size_t pos = 0;
  // With DL/K1ABC/P the parts start at 0, 3 and 9; the last search finds no slash, so the end
  // becomes 10, the next start 11, and the loop stops. DL and P have no digit and are dropped. An
  // empty part, as after a closing slash, fails the same test.
  while (pos <= whole.size()) {
    size_t end = whole.find('/', pos);
    if (end == std::string::npos) end = whole.size();
    std::string part = trimSlashes(std::string_view(whole).substr(pos, end - pos));
    if (hasLetterAndDigit(part)) add(part);
    pos = end + 1;
  }
  return out;
}

}  // namespace lumivar
