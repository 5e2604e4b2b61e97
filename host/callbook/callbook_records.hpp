// The two callbooks' XML replies read into plain records, and a lookup reply built from them. Pure
// functions: no I/O, no clock (the caller gives the time), no locks. Elements are found by local name
// among the children of the document's root, so a default namespace or a prefix changes nothing; every
// text is trimmed and made valid UTF-8 on the way in.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "services/xml_record.hpp"

namespace lumivar {

/** QRZ's `Session` element (login replies and lookup replies carry it). */
struct QRZSession {
  std::string Key;
  std::string Count;
  std::string SubExp;
  std::string GMTime;
  std::string Message;
  std::string Error;
};

/** QRZ's `Callsign` element, the members a lookup reads. */
struct QRZCallsign {
  std::string Call;
  std::string FName;
  std::string Name;
  std::string Addr1;
  std::string Addr2;
  std::string State;
  std::string Zip;
  std::string Country;
  std::string CCode;
  std::string Grid;
  std::string Lat;
  std::string Lon;
  std::string GeoLoc;
  std::string DXCC;
};

struct QRZReply {
  QRZSession Session;
  QRZCallsign Callsign;
};

/** HamQTH's `search` element. */
struct HamQTHSearch {
  std::string Callsign;
  std::string Nick;
  std::string AdrName;
  std::string QTH;
  std::string Country;
  std::string AdrCity;
  std::string AdrCountry;
  std::string USState;
  std::string State;
  std::string Province;
  std::string Grid;
  std::string Latitude;
  std::string Longitude;
};

struct HamQTHReply {
  std::string SessionID;  // session/session_id
  std::string Error;      // session/error
  HamQTHSearch Search;
};

QRZReply readQRZReply(const XMLElement& root);
HamQTHReply readHamQTHReply(const XMLElement& root);

struct LocationGrade {
  std::string Accuracy;
  std::string Confidence;
};

/** How precise a callbook's position is, from its grid, latitude, longitude and (QRZ only) geoloc. */
LocationGrade callbookAccuracy(std::string_view grid, std::string_view latitude, std::string_view longitude,
                               std::string_view geoloc);

/** The lookup reply for a QRZ record; `retrievedAt` is the reply's time, RFC 3339 UTC. */
nlohmann::ordered_json qrzLookupResult(const QRZCallsign& c, const std::string& retrievedAt);

/** The lookup reply for a HamQTH record. */
nlohmann::ordered_json hamqthLookupResult(const HamQTHSearch& s, const std::string& retrievedAt);

/**
 * The forms of a call to try, in order: the whole call (trimmed, upper case, without leading or
 * trailing "/"), then each "/"-separated part that has a letter and a digit. DL/K1ABC/P gives
 * DL/K1ABC/P and K1ABC; a plain call gives itself once; nothing repeats.
 */
std::vector<std::string> callsignLookupCandidates(std::string_view call);

}  // namespace lumivar
