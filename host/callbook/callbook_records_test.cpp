/*
 * Checks the record readers, the lookup replies, the position grades and the call forms on literal
 * input, without a service or an appRuntime. Two more tests cover the text helpers of
 * callbook_sessions: which errors end a session, and how secrets are cut out. XML cases go through
 * parsed() and then a reader; the others are tables whose rows print their input when they fail.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "callbook/callbook_records.hpp"
#include "callbook/callbook_sessions.hpp"

namespace lumivar {
namespace {

// A parse error is recorded as a test failure, yet an empty element is returned, so the caller
// goes on to its own checks instead of reading a result that holds no document.
XMLElement parsed(const std::string& text) {
  auto doc = parseXMLRecord(text);
  EXPECT_TRUE(doc) << doc.message();
  return doc ? *doc : XMLElement{};
}

TEST(CallbookRecords, QRZRecordUnderANamespaceAndDoctypeBecomesTheLookupReply) {
  // A default namespace, a document type declaration, a prefixed element, padding and one byte that is
  // not UTF-8 (the XML reader passes it through; the record must not).
  auto root = parsed(std::string(R"(<?xml version="1.0" encoding="utf-8"?>
    <!DOCTYPE QRZDatabase [<!ENTITY x "y">]>
    <QRZDatabase version="1.34" xmlns="http://xmldata.qrz.com" xmlns:q="http://xmldata.qrz.com">
      <q:Session><Key> 2331uf894c4bd29f </Key><Count>1234</Count><SubExp>Wed Jan 1 12:34:03 2025</SubExp>
        <GMTime>Sun Aug 16 03:51:47 2024</GMTime><Message>ok</Message></q:Session>
      <Callsign><call>K1ABC</call><fname> Pat </fname><name>Smith</name><addr1>1 Main St</addr1>
        <addr2>Hartford</addr2><state>CT</state><zip>06101</zip><country>United States</country><ccode>291</ccode>
        <grid>fn31pr</grid><lat>41.7637</lat><lon>-72.6851</lon><geoloc>USER</geoloc><dxcc>291</dxcc>
        <email>x</email><bio>)") +
                     "\xff" + R"(</bio></Callsign>
    </QRZDatabase>)");
  QRZReply r = readQRZReply(root);
  // The key is padded with spaces in the document and must come out without them.
  EXPECT_EQ(r.Session.Key, "2331uf894c4bd29f");
  EXPECT_EQ(r.Session.Count, "1234");
  auto result = qrzLookupResult(r.Callsign, "2024-05-01T12:00:00Z");
  // An ordered_json compares its members in sequence, so the expected text lists them
  // alphabetically, as the reply does. Grid and geoloc also change case on the way: fn31pr becomes
  // FN31PR and USER becomes user.
  EXPECT_EQ(result, nlohmann::ordered_json::parse(R"({
    "address":"1 Main St","callsign":"K1ABC","city":"Hartford","country":"United States","country_code":"291",
    "dxcc":"291","geoloc":"user","grid":"FN31PR","latitude":"41.7637","location_accuracy":"User-supplied coordinate",
    "location_confidence":"High","location_source":"QRZ User-supplied coordinate","longitude":"-72.6851",
    "name":"Pat Smith","postal_code":"06101","qth":"Hartford","retrieved_at":"2024-05-01T12:00:00Z","service":"QRZ",
    "state":"CT"})"));
  // Text that is not UTF-8 never leaves the reader as such.
  auto withBadName = parsed("<QRZDatabase><Callsign><call>K1ABC</call><name>Sm\xffth</name></Callsign></QRZDatabase>");
  // The stray byte becomes U+FFFD, which is EF BF BD in UTF-8. The letter after each hexadecimal
  // escape matters: one from a to f would be read as part of the escape, while "t" ends it.
  EXPECT_EQ(readQRZReply(withBadName).Callsign.Name, "Sm\xEF\xBF\xBDth");
  // A document without the elements reads as empty fields.
  QRZReply empty = readQRZReply(parsed("<html><body>portal</body></html>"));
  // Neither element is present, so both pointers are null inside the reader and each field falls
  // back to empty.
  EXPECT_EQ(empty.Session.Key, "");
  EXPECT_EQ(empty.Callsign.Call, "");
}

// The document leaves gaps on purpose: a blank adr_name makes the nick the name, and an empty
// state lets the province through. The callsign keeps its lower case, while the grid is raised to
// upper case.
TEST(CallbookRecords, HamQTHRecordBecomesTheLookupReply) {
  auto root = parsed(R"(<?xml version="1.0"?>
    <HamQTH version="2.8" xmlns="https://www.hamqth.com"><search>
      <callsign>ok7mt</callsign><nick>Petr</nick><qth>Neratovice</qth><country>Czech Republic</country>
      <adr_name> </adr_name><adr_city>Neratovice</adr_city><adr_country>Czech Republic</adr_country>
      <state></state><province>Stredocesky</province><grid>jo70gg</grid>
      <latitude>50.07</latitude><longitude>14.42</longitude></search></HamQTH>)");
  auto result = hamqthLookupResult(readHamQTHReply(root).Search, "2024-05-01T12:00:00Z");
  EXPECT_EQ(result, nlohmann::ordered_json::parse(R"({
    "address_city":"Neratovice","address_country":"Czech Republic","callsign":"ok7mt","city":"Neratovice",
    "country":"Czech Republic","grid":"JO70GG","latitude":"50.07","location_accuracy":"Coordinate-level",
    "location_confidence":"Medium","location_source":"HamQTH user-maintained station record","longitude":"14.42",
    "name":"Petr","qth":"Neratovice","retrieved_at":"2024-05-01T12:00:00Z","service":"HamQTH",
    "state":"Stredocesky"})"));
  // A login reply has a session element and no search element; both session texts are read
  // independently, so an id and an error may stand side by side.
  auto session =
      readHamQTHReply(parsed("<HamQTH><session><session_id>09b0ae90050be03c</session_id><error>Session does not "
                             "exist</error></session></HamQTH>"));
  EXPECT_EQ(session.SessionID, "09b0ae90050be03c");
  EXPECT_EQ(session.Error, "Session does not exist");
}

// Walks each row of the geoloc table and then the fallbacks. "none" and "somewhere" come with the
// same full position: the first is a known word and ends the search, the second is unknown and
// leaves the coordinates to decide. A blank longitude drops to the grid, and a lone longitude with
// a blank grid drops to the last grade.
TEST(CallbookRecords, LocationGradingFirstMatchingRowWins) {
  struct Case {
    const char *grid, *lat, *lon, *geoloc, *accuracy, *confidence;
  };
  const Case cases[] = {
      {"FN31", "41", "-72", " User ", "User-supplied coordinate", "High"},
      {"", "", "", "geocode", "Address-geocoded", "High"},
      {"", "", "", "grid", "Grid-derived", "High"},
      {"", "", "", "zip", "Postal-area approximation", "Medium"},
      {"", "", "", "state", "Regional approximation", "Low"},
      {"", "", "", "dxcc", "Country-level approximation", "Low"},
      {"FN31", "41", "-72", "none", "No usable geographic result", "None"},
      {"FN31", "41", "-72", "somewhere", "Coordinate-level", "Medium"},
      {"FN31", "41", " ", "", "Grid-level", "Medium"},
      {" ", "", "-72", "", "Demographic text only", "Low"},
  };
  for (const auto& c : cases) {
    auto g = callbookAccuracy(c.grid, c.lat, c.lon, c.geoloc);
    EXPECT_EQ(g.Accuracy, c.accuracy) << c.geoloc << "/" << c.lat << "/" << c.grid;
    EXPECT_EQ(g.Confidence, c.confidence) << c.geoloc;
  }
}

// The prefix VP2E has a letter and a digit, so it is tried as a call before K1ABC, while the "4"
// in K1ABC/4 has no letter and is left out. In /K1ABC/ the whole call and its only filled part are
// equal and appear once. A lone slash leaves nothing to try.
TEST(CallbookRecords, PortableCallsTryTheBaseCall) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {" dl/k1abc/p ", {"DL/K1ABC/P", "K1ABC"}},   {"VP2E/K1ABC", {"VP2E/K1ABC", "VP2E", "K1ABC"}},
      {"K1ABC/4", {"K1ABC/4", "K1ABC"}},           {"K1ABC", {"K1ABC"}},
      {"K1ABC/MM/QRP", {"K1ABC/MM/QRP", "K1ABC"}}, {"/K1ABC/", {"K1ABC"}},
      {"K1ABC//K1ABC", {"K1ABC//K1ABC", "K1ABC"}}, {" / ", {}},
  };
  for (const auto& [call, want] : cases) EXPECT_EQ(callsignLookupCandidates(call), want) << call;
}

// QRZ needs the word "session" beside a reason, so "Timeout" and "Expired" alone do not renew it.
// For HamQTH one matching word is enough, which is why "Expired" renews there.
TEST(CallbookRecords, WhichErrorsMeanTheSessionIsGone) {
  const std::tuple<const char*, bool, bool> cases[] = {
      // text, QRZ renews, HamQTH renews
      {"Session Timeout", true, true},        {"Invalid session key", true, true}, {"session expired", true, true},
      {"Not found: K1ABC", false, false},     {"Timeout", false, false},           {"Expired", false, true},
      {"You are not logged in", false, true}, {"Wrong ID", false, true},           {"Callsign not found", false, false},
  };
  for (const auto& [text, qrz, hamqth] : cases) {
    EXPECT_EQ(qrzSessionRejected(text), qrz) << text;
    EXPECT_EQ(hamQTHSessionRejected(text), hamqth) << text;
  }
}

// Escapes are decoded one level deep: %2526 stands for %26 and not for an ampersand, so that text
// stays. A single %2a is only half of the two-character secret and stays too. In the row with 7,
// each digit is a copy of its own, so 77 becomes six asterisks. An escape cut off by the end of
// the text matches nothing.
TEST(CallbookRecords, SecretsAreCutOutOfTexts) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"bad p&ss word at p%26ss+word and p&ss word", "p&ss word", "bad *** at *** and ***"},
      {"echoed p%26ss%20word and p%2526", "p&ss word", "echoed *** and p%2526"},
      {"lower case %2a%2A and %2a", "**", "lower case *** and %2a"},
      {"every byte encoded: %61%62%63!", "abc", "every byte encoded: ***!"},
      {"a key abc", "abc", "a key ***"},    // short secrets too
      {"x=7&y=77", "7", "x=***&y=******"},  // however much of the text they take
      {"cut off at the end: p%2", "p&", "cut off at the end: p%2"},
      {"nothing to hide", "", "nothing to hide"},
  };
  for (const auto& [text, secret, want] : cases) EXPECT_EQ(withoutSecrets(text, {secret}), want) << text;
}

}  // namespace
}  // namespace lumivar
